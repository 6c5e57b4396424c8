/*
 * Gives emulated time in microseconds, either as a stored count or as that count plus what the
 * host's steady clock has measured since a base point. The other functions read the time through
 * ClockNowUs, so the two modes differ only there and in how ClockAdvanceUs lets time pass.
 */
#include "dospc/clock/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace dospc {
namespace {

using HostClock = std::chrono::steady_clock;

struct ClockState {
    ClockMode mode = ClockMode::kVirtual;
    // Virtual mode: the time itself. Real mode: the emulated time at `host_base`.
    uint64_t base_us = 0;
    HostClock::time_point host_base{};
};

ClockState state;

uint64_t HostElapsedUs() {
    const auto elapsed = HostClock::now() - state.host_base;
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

}  // namespace

void ClockReset(ClockMode mode) {
    state = ClockState{.mode = mode, .base_us = 0, .host_base = HostClock::now()};
}

ClockMode GetClockMode() {
    return state.mode;
}

uint64_t ClockNowUs() {
    if (state.mode == ClockMode::kVirtual) {
        return state.base_us;
    }
    return state.base_us + HostElapsedUs();
}

void ClockAdvanceUs(uint64_t us) {
    if (state.mode == ClockMode::kVirtual) {
        state.base_us += us;
        return;
    }
    const uint64_t target_us = ClockNowUs() + us;
    // The clock is read again after each sleep, so one that ends early is followed by another for
    // the rest. The browser branch rounds up to whole milliseconds: 1500 us becomes 2, and 1 us
    // becomes 1 instead of 0.
    for (uint64_t now_us = ClockNowUs(); now_us < target_us; now_us = ClockNowUs()) {
#if defined(__EMSCRIPTEN__)
        // In the browser a sleep must give the page its turn: sleep_for spins.
        emscripten_sleep(static_cast<unsigned>((target_us - now_us + 999) / 1000));
#else
        std::this_thread::sleep_for(std::chrono::microseconds(target_us - now_us));
#endif
    }
}

void ClockSetMode(ClockMode mode) {
    if (mode == state.mode) {
        return;
    }
    // The time must be read before the mode changes, since the reading depends on it. Both bases
    // are then renewed together, so no host time is counted twice.
    const uint64_t now_us = ClockNowUs();
    state.mode = mode;
    state.base_us = now_us;
    state.host_base = HostClock::now();
}

uint64_t HostTimeOfDayUs() {
    const auto wall = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(wall);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto sub_second = std::chrono::duration_cast<std::chrono::microseconds>(
        wall - std::chrono::system_clock::from_time_t(seconds));
    // At 01:02:03.5 this is 3723, and the result is 3,723,500,000.
    const uint64_t seconds_of_day = static_cast<uint64_t>(local.tm_hour) * 3600 +
                                    static_cast<uint64_t>(local.tm_min) * 60 +
                                    static_cast<uint64_t>(local.tm_sec);
    return seconds_of_day * 1000000 + static_cast<uint64_t>(sub_second.count());
}

}  // namespace dospc
