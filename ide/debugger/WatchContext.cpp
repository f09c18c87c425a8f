/*
 * Evaluates watch expressions through the watch library and feeds it the target RAM it asks for.
 * EvaluateWatch goes through WatchRamReads::Evaluation, which hands the library either the
 * session's RamLogic service or the byte cache behind Read. Begin has to come before a batch of
 * evaluations: what is read or changed after it is shared until the next Begin, and Changes then
 * reports from the source that was used. MakeWatchContext ties all of this to a DebugController by
 * way of small callbacks.
 */
#include "WatchContext.h"

#include "DebugController.h"
#include "RamLogic.h"

#include <algorithm>

namespace zul {

ZULWATCH_READ_RAM ServiceRead() { return &RamLogic::ReadService; }

void WatchRamReads::Begin() {
    // Clearing the flags is enough: Read refills both byte arrays where a flag is false, and
    // Changes() skips those addresses.
    std::fill(known_.begin(), known_.end(), false);
    serviceChanges_.clear();
    serviceUsed_ = false;
}

RamLogic* WatchRamReads::BeginService() {
    RamLogic* service = context_.ramService ? context_.ramService() : nullptr;
    if (service) {
        serviceUsed_ = true;
        service->BeginWatchReads();
    }
    return service;
}

void WatchRamReads::EndService(RamLogic* service) {
    // Null means the evaluation ran through Read, which has nothing to hand back.
    if (!service) return;
    // The changes are the cache's before the RAM window takes them over.
    for (const auto& change : service->WatchChanges()) {
        // Several evaluations can follow one Begin, so a later value replaces the earlier one:
        // 0x20 changed to 5 and then to 7 leaves one entry with 7.
        auto at = std::find_if(serviceChanges_.begin(), serviceChanges_.end(),
                               [&](const auto& c) { return c.first == change.first; });
        if (at != serviceChanges_.end())
            at->second = change.second;
        else
            serviceChanges_.push_back(change);
    }
    std::sort(serviceChanges_.begin(), serviceChanges_.end());
    if (keepChanges)
        service->KeepWatchChanges();
    else
        service->DropWatchChanges();
    service->EndWatchReads();
}

uint8_t WatchRamReads::Read(void* self, uint16_t start, uint16_t count, uint8_t** bytes) {
    auto* r = static_cast<WatchRamReads*>(self);
    // The range may end exactly at the top of RAM: start 0xFFFF with count 1 gives 0x10000 and
    // passes, with count 2 it is refused.
    if (!bytes || count == 0 || size_t(start) + count > 0x10000 || !r->context_.readTarget) return 0;
    const bool allKnown =
        std::all_of(r->known_.begin() + start, r->known_.begin() + start + count, [](bool k) { return k; });
    if (!allKnown) {
        // The range is read whole into a scratch buffer, so a failed read leaves the cache as it
        // was and bytes the library has already changed are not overwritten.
        std::vector<uint8_t> target(count);
        std::string error;
        if (!r->context_.readTarget(start, count, target.data(), error)) return 0;
        for (size_t i = 0; i < count; ++i) {
            const size_t a = start + i;
            if (r->known_[a]) continue;
            r->known_[a] = true;
            r->current_[a] = r->original_[a] = target[i];
        }
    }
    *bytes = r->current_.data() + start;
    // The pointer leads into current_ itself, so the library's writes land there for later reads,
    // while original_ keeps the target's byte for comparison.
    return 1;
}

std::vector<std::pair<uint16_t, uint8_t>> WatchRamReads::Changes() const {
    if (serviceUsed_) return serviceChanges_;
    std::vector<std::pair<uint16_t, uint8_t>> changes;
    for (size_t a = 0; a < 0x10000; ++a)
        if (known_[a] && current_[a] != original_[a]) changes.emplace_back(static_cast<uint16_t>(a), current_[a]);
    return changes;
}

std::string EvaluateWatch(const WatchContext& context, WatchRamReads& reads, int file, int line,
                          const std::string& expression, size_t size, uint32_t limit, uint16_t& answer) {
    answer = 0;
    const WatchEntries* library = context.Library();
    if (!library || !library->ZULWATCH_EVALUATE2 || size == 0) return {};
    std::vector<char> buffer(size + 1, 0);  // one guard byte past the buffer the library is given
    answer = reads.Evaluation([&](ZULWATCH_READ_RAM read, void* object) {
        return library->ZULWATCH_EVALUATE2(static_cast<int16_t>(file), static_cast<uint16_t>(line), expression.c_str(),
                                           buffer.data(), std::min<uint32_t>(limit, static_cast<uint32_t>(size)), 0,
                                           read, object);
    });
    // Ends the text even when the library filled all `size` bytes.
    buffer[size] = 0;
    return buffer.data();
}

// The callbacks keep a plain pointer to the controller, so it must outlive the returned context.
WatchContext MakeWatchContext(DebugController& controller, std::function<bool(std::string& file, int& line)> caret) {
    WatchContext c;
    DebugController* d = &controller;
    c.isHalted = [d] { return d->IsDebugging() && d->IsHalted(); };
    c.position = [d] { return std::pair<int, int>{d->CurrentFile(), d->CurrentLine()}; };
    c.library = [d]() -> const WatchEntries* { return d->GetWatchProxy() ? &d->GetWatchProxy()->Entries() : nullptr; };
    c.ramService = [d] { return d->RamService(); };
    c.readTarget = [d](uint16_t start, uint16_t count, uint8_t* bytes, std::string& error) {
        TDbgProxy* driver = d->GetDriverProxy();
        if (!driver) return false;
        uint8_t err[256] = {};
        try {
            if (driver->ReadRam(start, count, bytes, err)) return true;
        } catch (const TRequestUnloadException&) {
            return false;
        }
        error = ShortToString(err);
        return false;
    };
    c.writeTarget = [d](uint16_t address, uint8_t value, std::string& error) {
        TDbgProxy* driver = d->GetDriverProxy();
        if (!driver) return false;
        uint8_t err[256] = {};
        try {
            if (driver->WriteRam(address, 1, &value, err)) return true;
        } catch (const TRequestUnloadException&) {
            return false;
        }
        error = ShortToString(err);
        return false;
    };
    c.showError = [d](const std::string& text) { d->ShowError(text); };
    c.breakpoints = [d] {
        std::vector<WatchBreak> breaks;
        for (const DebugController::Breakpoint& b : d->Breakpoints())
            breaks.push_back({d->FileNumberOf(b.file), b.line, b.address});
        return breaks;
    };
    c.caretPosition = [d, caret = std::move(caret)](int& file, int& line) {
        std::string name;
        file = -1;
        line = 0;
        // `caret` may have set the line before failing, so it is put back to 0.
        if (!caret || !caret(name, line)) return line = 0, false;
        file = d->FileNumberOf(name);
        if (file < 0) return line = 0, false;
        return true;
    };
    return c;
}

}  // namespace zul
