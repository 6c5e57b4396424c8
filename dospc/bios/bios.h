// BIOS services: the timer tick count in the data area and the keyboard's
// 16-key type-ahead buffer of (character, scan code) pairs.
#pragma once

#include <cstdint>

#include "dospc_machine_face.h"  // machine face: not for programs or the toolkit

namespace dospc {

inline constexpr int kKeyBufferSize = 16;

struct KeyStroke {
    uint8_t character = 0;  // 0 for extended keys
    uint8_t scan = 0;
};

void BiosReset(uint32_t ticks_at_power_on);
// Stores ticks_at_power_on + ticks elapsed at `now_us` at 0040:006C.
void BiosTimerUpdate(uint64_t now_us);

// False when the buffer is full: the key is dropped (the caller beeps).
bool BiosKeyPush(KeyStroke key);
bool BiosKeyAvailable();
bool BiosKeyPop(KeyStroke* key);

}  // namespace dospc
