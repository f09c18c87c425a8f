// The date of a debug executive's HEX file as the debugger record keeps it: days since
// 30 December 1899 as a double, the fraction the time of day.
//
// In: a file modification time (seconds since the epoch) or a stored date. Out: the stored date
// (local time, like a file date shown to the user) or its text "dd-mmm-yy  hh:mm".
#pragma once

#include <ctime>
#include <string>

namespace zul {

double LoadDateOf(std::time_t modified);
// "28-Feb-24  14:05"; "???" for a value that is no date (not finite, before year 1 or after 9999).
std::string LoadDateText(double days);

}  // namespace zul
