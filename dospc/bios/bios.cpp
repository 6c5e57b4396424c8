/*
 * Keeps the timer tick count and a ring of waiting keys in one static state, and copies the count
 * into the BIOS data area whenever it is set. BiosReset comes first: it empties the ring and
 * stores the starting count that timer updates add to.
 */
#include "dospc/bios/bios.h"

#include <array>

#include "dospc/clock/clock.h"
#include "dospc/memory/memory.h"

namespace dospc {
namespace {

// Set in the data area when the tick count passes midnight.
constexpr uint16_t kMidnightFlagOffset = 0x0070;

struct BiosState {
    uint32_t ticks_at_power_on = 0;
    uint32_t last_ticks = 0;
    // Ring of keys; `count` of them from `head` on are waiting.
    std::array<KeyStroke, kKeyBufferSize> keys{};
    int head = 0;
    int count = 0;
};

BiosState state;

void StoreTicks(uint32_t ticks) {
    PokeWord(kBiosDataSegment, kTimerTicksOffset, static_cast<uint16_t>(ticks & 0xFFFF));
    PokeWord(kBiosDataSegment, kTimerTicksOffset + 2, static_cast<uint16_t>(ticks >> 16));
}

}  // namespace

void BiosReset(uint32_t ticks_at_power_on) {
    state = BiosState{};
    state.ticks_at_power_on = ticks_at_power_on % kTicksPerDay;
    state.last_ticks = state.ticks_at_power_on;
    StoreTicks(state.ticks_at_power_on);
    PokeByte(kBiosDataSegment, kMidnightFlagOffset, 0);
}

void BiosTimerUpdate(uint64_t now_us) {
    const uint64_t ticks =
        (uint64_t{state.ticks_at_power_on} + TicksAfterUs(now_us)) % kTicksPerDay;
    // The modulo takes the count from 0x1800AF back to 0, so a count below the last one means
    // midnight has passed. Here only BiosReset clears the flag.
    if (ticks < state.last_ticks) {
        PokeByte(kBiosDataSegment, kMidnightFlagOffset, 1);
    }
    state.last_ticks = static_cast<uint32_t>(ticks);
    StoreTicks(state.last_ticks);
}

bool BiosKeyPush(KeyStroke key) {
    if (state.count == kKeyBufferSize) {
        return false;
    }
    // With head 14 and keys waiting in slots 14, 15 and 0, the new one goes to (14 + 3) % 16 = 1.
    state.keys[static_cast<std::size_t>((state.head + state.count) % kKeyBufferSize)] = key;
    ++state.count;
    return true;
}

bool BiosKeyAvailable() {
    return state.count > 0;
}

bool BiosKeyPop(KeyStroke* key) {
    if (state.count == 0) {
        return false;
    }
    *key = state.keys[static_cast<std::size_t>(state.head)];
    state.head = (state.head + 1) % kKeyBufferSize;
    --state.count;
    return true;
}

}  // namespace dospc
