/*
 * Backs the real clock with std::chrono's steady_clock, which never runs backwards, so differences
 * between readings stay valid.
 */
#include "Clock.h"

#include <chrono>
#include <thread>

namespace zul::drv {

uint64_t SteadyClock::nowMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SteadyClock::sleepMs(uint32_t ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace zul::drv
