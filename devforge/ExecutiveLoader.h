// Loading a debug executive from an Intel HEX file into a debugger record.
//
// In: the text of the HEX file, the executive's start address and size as the record gives them
// (word addresses and sizes in words for families other than PIC18, bytes for PIC18) and the
// record. Out: the image bytes that fall in the executive's window stored in the record (image
// byte k = the byte at window start + k, at most 640 bytes), their number, or an error text.
//
// Data records (00) carry bytes; extended linear (04) and extended segment (02) address records
// move the base of the lines after them; the end record (01) ends the file; lines that do not start
// with ":" are skipped. A line that is not a record, or whose check byte is wrong, is an error and
// nothing is stored: a damaged file never reaches the debugger unit.
#pragma once

#include "DeviceRecord.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zul {

struct ExecutiveLoad {
    int count = 0;      // image bytes stored
    std::string error;  // empty when the file was read
};

ExecutiveLoad LoadExecutiveHex(std::string_view hexText, uint32_t debugStart, uint32_t debugSize, bool pic18,
                               DEBUGGER_RECORD& record);

}  // namespace zul
