// The hexadecimal view of a file's bytes.
//
// In: the bytes. Out: one line per 16 bytes: the offset as eight hexadecimal digits, the bytes as
// two upper-case digits each (an extra blank after the eighth), and the bytes as characters, with
// "." for every byte that is not printable ASCII.
#pragma once

#include <QByteArray>
#include <QStringList>

namespace zul {

QStringList HexDumpLines(const QByteArray& bytes);

}  // namespace zul
