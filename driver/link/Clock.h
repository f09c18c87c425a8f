// The one clock of the driver: every wait, every time-out and every log time stamp reads it.
//
// In: nothing. Out: milliseconds since an arbitrary start, a sleep, and a "nothing happened" pass of
// a polling loop.
//
// SteadyClock is the product's: std::chrono::steady_clock and real 1 ms sleeps. VirtualClock is the
// tests': its time moves only when the driver sleeps or polls an empty buffer, so a wait for a unit
// that never answers runs its whole time-out in a few microseconds, and the order of events stays
// exactly as on a real clock.
#pragma once

#include <cstdint>

namespace zul::drv {

class Clock {
public:
    virtual ~Clock() = default;
    virtual uint64_t nowMs() = 0;
    // Sleeps ms milliseconds (0: returns at once).
    virtual void sleepMs(uint32_t ms) = 0;
    // One pass of a polling loop that found nothing and does not sleep (the read loops): the steady
    // clock lets time pass by itself; the virtual clock moves 1 ms on.
    virtual void poll() = 0;
};

class SteadyClock final : public Clock {
public:
    uint64_t nowMs() override;
    void sleepMs(uint32_t ms) override;
    void poll() override {}
};

class VirtualClock final : public Clock {
public:
    uint64_t nowMs() override { return now_; }
    void sleepMs(uint32_t ms) override { now_ += ms; }
    void poll() override { now_ += 1; }
    void advance(uint64_t ms) { now_ += ms; }

private:
    uint64_t now_ = 1000;
};

}  // namespace zul::drv
