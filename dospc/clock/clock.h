// The one clock of the emulated PC. In virtual mode (headless runs) time moves
// only when the machine advances it, so runs are repeatable; in real mode it
// follows the host's monotonic clock.
#pragma once

#include <cstdint>

#include "dospc_machine_face.h"  // machine face: not for programs or the toolkit

namespace dospc {

enum class ClockMode { kVirtual, kReal };

void ClockReset(ClockMode mode);
ClockMode GetClockMode();
// Emulated microseconds since power-on.
uint64_t ClockNowUs();
// Moves virtual time forward by `us`; in real mode sleeps on the host until
// that much time has passed.
void ClockAdvanceUs(uint64_t us);
// Switches between virtual and real time without a jump in emulated time.
void ClockSetMode(ClockMode mode);
// Host local time of day in microseconds since midnight, where the BIOS tick
// count of a real-time run starts.
uint64_t HostTimeOfDayUs();

inline constexpr uint32_t kPitHz = 1193182;
// BIOS timer ticks elapsed after `us` microseconds (1193182 / 65536 a second).
constexpr uint32_t TicksAfterUs(uint64_t us) {
    return static_cast<uint32_t>(us * kPitHz / (65536ULL * 1000000ULL));
}

// BIOS timer ticks in one day; the count goes back to 0 at midnight.
inline constexpr uint32_t kTicksPerDay = 0x1800B0;

}  // namespace dospc
