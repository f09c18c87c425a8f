// PlacedAddresses: what the link placed, as the symbol map and the debug files ask it.
//
// In: filled once by the link when it has run as far as it got — each label's code address, each
// placed constant table's first data word and last byte, and the procedure address list in both
// styles. Out: a value the output writers read. Until a program is placed it is empty: no label or
// table is found and the list is empty.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <utility>

namespace zul::compiler {

class PlacedAddresses {
public:
    // A label's full word address in program memory; a label placed twice keeps its first address.
    void AddLabel(uint16_t label, uint32_t codeAddress) { labels_.emplace(label, codeAddress); }
    // A constant table routine, by its procedure name: the word address of its first data word and
    // its last byte.
    void AddConstTable(uint16_t routineName, uint32_t firstDataWord, uint8_t lastByte) {
        tables_.emplace(routineName, ConstTable{firstDataWord, lastByte});
    }
    // The procedure and constant-table addresses: the list and the one of the "List/Old" style.
    void SetProcedureAddressLists(std::string list, std::string oldList) {
        procedureList_ = std::move(list);
        oldProcedureList_ = std::move(oldList);
    }

    bool FindImageOfLabel(uint16_t label, uint32_t& codeAddress) const;
    bool FindConstTableData(uint16_t routineName, uint32_t& firstDataWord, uint8_t& lastByte) const;
    void WriteProcedureAddressList(std::ostream& out, bool old) const {
        out << (old ? oldProcedureList_ : procedureList_);
    }

private:
    struct ConstTable {
        uint32_t firstDataWord = 0;
        uint8_t lastByte = 0;
    };
    std::map<uint16_t, uint32_t> labels_;
    std::map<uint16_t, ConstTable> tables_;
    std::string procedureList_;
    std::string oldProcedureList_;
};

}  // namespace zul::compiler
