// What the chip model keeps while a target is debugged: the breakpoint list, the alias list that maps
// the data memory onto the unit's RAM reads, the byte stack and queue of the user stream, and the
// user stream between the target program and the host.
//
// In: breakpoint addresses, the debugger record's read-algorithm table, the bytes of user-stream
// frames. Out: the lists and the grouped reads; a Pop of an empty structure raises EBSStructEmpty.
#pragma once

#include "IcdExceptions.h"
#include "ZulCommands.h"

#include <zul/debugger_api.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace zul {
class DEBUGGER_RECORD;
}

namespace zul::drv {

struct TBreakPoint {
    int32_t Address = 0;
    uint8_t Style = 0;  // 0 hardware, 1 flash
    Bytes SavedWord;    // the two program bytes a flash break replaced
};

class TBreakPointList {
public:
    std::vector<TBreakPoint> Items;  // in the order added
    uint8_t Style = 0;

    TBreakPoint* Find(int32_t address);
    bool Add(int32_t address);  // false when it is already there
    bool Remove(int32_t address);
    void Clear() { Items.clear(); }
    size_t Count() const { return Items.size(); }
};

struct TAliasEntry {
    int32_t Address = 0, Target = 0, Length = 0;
    bool Holds(int32_t a) const { return a >= Address && a < Address + Length; }
};

// The read-algorithm table of a debugger record as lists: aliases (Address.. read from Target..),
// blackout ranges (read as 0), PCL ranges (read as the low byte of the last stop address).
class TAliasList {
public:
    std::vector<TAliasEntry> Aliases, Dependencies, Blackout, Pcl;

    void Build(const DEBUGGER_RECORD& record);
    void ResolveDependencies();
    const TAliasEntry* AliasOf(int32_t address) const;
    bool IsBlackout(int32_t address) const;
    bool IsPcl(int32_t address) const;
};

// The groups one RAM read is cut into: requested target addresses, gaps of up to `gap` unread ones
// bridged, pieces of at most `maximum`.
struct TMemoryGroup {
    int32_t Start = 0, Length = 0;
};
std::vector<TMemoryGroup> OptimizeAliases(const std::vector<int32_t>& addresses, int gap = 5, int maximum = 60);

class TByteStructure {
public:
    virtual ~TByteStructure() = default;
    virtual void Push(uint8_t b) = 0;
    virtual uint8_t Pop() = 0;
    virtual uint8_t Item(size_t index) const = 0;
    virtual size_t Count() const = 0;
};

class TByteStack : public TByteStructure {
public:
    void Push(uint8_t b) override { items_.push_back(b); }
    uint8_t Pop() override;
    uint8_t Item(size_t index) const override { return items_.at(index); }
    size_t Count() const override { return items_.size(); }
    void Clear() { items_.clear(); }

private:
    std::vector<uint8_t> items_;
};

// First in, first out: the target program reads its input in the order the host sent it.
class TByteQueue : public TByteStructure {
public:
    void Push(uint8_t b) override { items_.push_back(b); }
    uint8_t Pop() override;
    uint8_t Item(size_t index) const override { return items_.at(index); }
    size_t Count() const override { return items_.size(); }

private:
    std::deque<uint8_t> items_;
};

// Output bytes go to the host's callback; input bytes wait in a queue for the target's requests.
class TUserStream : public TByteStructure {
public:
    TDbgTargetOutputProc Output = nullptr;
    void Push(uint8_t b) override {
        if (Output) Output(b);
    }
    uint8_t Pop() override { return input_.Pop(); }
    uint8_t Item(size_t index) const override { return input_.Item(index); }
    size_t Count() const override { return input_.Count(); }
    void AddInput(uint8_t b) { input_.Push(b); }

private:
    TByteQueue input_;
};

}  // namespace zul::drv
