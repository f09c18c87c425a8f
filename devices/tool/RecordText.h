// The text form of one devices.dat record, as kept in the part sources.
//
// In: the lines of a part source (devices/parts/*.part), a debugger source (devices/debuggers/*.icd) or
// another record's source (free slots, records of no known kind), and the keyword list. Out: the
// 1024-byte record; and back: the text of a record.
//
// Lines are "key = value"; "#" starts a comment. The keys are the record's field names. The text of a
// record ends with "bytes OFFSET = hex bytes" lines for every byte the named fields do not give, so a
// record's text always builds back into the same 1024 bytes.
#pragma once

#include "DeviceRecord.h"

#include <string>
#include <vector>

namespace zul::devices {

// Builds a record from its text. DeviceDatabaseError naming source and line on a bad line.
DeviceFileRecord recordFromText(const std::string& text, const std::vector<std::string>& keywords,
                                const std::string& source);

// The text of a record: its named fields, then the "bytes" lines that make it exact.
std::string recordToText(const DeviceFileRecord& record, const std::vector<std::string>& keywords);

}  // namespace zul::devices
