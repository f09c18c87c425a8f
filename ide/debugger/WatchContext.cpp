#include "WatchContext.h"

#include <algorithm>

namespace zul {

void WatchRamReads::Begin() { std::fill(known_.begin(), known_.end(), false); }

uint8_t WatchRamReads::Read(void* self, uint16_t start, uint16_t count, uint8_t** bytes) {
    auto* r = static_cast<WatchRamReads*>(self);
    if (!bytes || count == 0 || size_t(start) + count > 0x10000 || !r->context_.readTarget) return 0;
    const bool allKnown = std::all_of(r->known_.begin() + start, r->known_.begin() + start + count, [](bool k) { return k; });
    if (!allKnown) {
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
    return 1;
}

std::vector<std::pair<uint16_t, uint8_t>> WatchRamReads::Changes() const {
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
    answer = library->ZULWATCH_EVALUATE2(static_cast<int16_t>(file), static_cast<uint16_t>(line), expression.c_str(),
                                         buffer.data(), std::min<uint32_t>(limit, static_cast<uint32_t>(size)), 0,
                                         &WatchRamReads::Read, &reads);
    buffer[size] = 0;
    return buffer.data();
}

}  // namespace zul
