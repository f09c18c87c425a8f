// TFuncPrio: the code ranges of the program's functions for the .cof writer, found by function and
// by address.
//
// In: one record per procedure address range (function id, start and end as COFF addresses). Out:
// every range of a function in start-address order, and the innermost range that holds an
// address. Ranges nest as a tree: a range inside another (an inline expansion inside its caller)
// is that one's child.
#pragma once

#include "PriorityList.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zul::compiler {

struct FuncRange {
    uint16_t id = 0;
    uint32_t symbolIndex = 0;  // 0 until a symbol is written for the range
    uint32_t start = 0;
    uint32_t end = 0;
};

class TFuncAddrPrioIndex;

struct FuncAddrNode {
    FuncRange* range = nullptr;
    std::shared_ptr<TFuncAddrPrioIndex> children;
};

// Ranges that do not overlap, by address; a key equals an item when either holds the other.
class TFuncAddrPrioIndex : public TPriorityList<FuncAddrNode> {
public:
    int Compare(const FuncAddrNode& key, const FuncAddrNode& item) const override;
};

class TFuncPrio {
public:
    void Add(const FuncRange& range);
    // The innermost range holding the address; null when none does.
    FuncRange* FindByAddress(uint32_t address) const;
    // Every range of the function, in start-address order.
    std::vector<FuncRange*> FindById(uint16_t id) const;

private:
    void insert(TFuncAddrPrioIndex& list, FuncAddrNode node);

    std::vector<std::unique_ptr<FuncRange>> ranges_;
    TFuncAddrPrioIndex tree_;
};

}  // namespace zul::compiler
