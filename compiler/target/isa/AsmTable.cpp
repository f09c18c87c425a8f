// Mnemonic lookup in an assembler table: records are searched in order, so the first record of a
// mnemonic wins and its variants follow it directly.
#include "AsmTable.h"

#include <stdexcept>

namespace zul::isa {

uint16_t findMnemonic(std::span<const AsmRecord> table, std::string_view mnemonic) {
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].mnemonic == mnemonic) return static_cast<uint16_t>(i + 1);
    return kNoAsmRecord;
}

bool nextMnemonicVariant(std::span<const AsmRecord> table, uint16_t& n) {
    if (n == 0 || n >= table.size()) return false;
    if (table[n].mnemonic != table[n - 1].mnemonic) return false;
    ++n;
    return true;
}

const AsmRecord& asmRecord(std::span<const AsmRecord> table, uint16_t n) {
    if (n == 0 || n > table.size()) throw std::out_of_range("assembler record number out of range");
    return table[n - 1];
}

}  // namespace zul::isa
