// Software interrupts. A service is host code placed at a far address; int86
// follows the vector table, so a program that changes a vector sees the change.
#pragma once

#include <cstdint>

#include "dospc/memory/memory.h"

namespace dospc {

struct Regs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, ds = 0, es = 0;
    uint16_t cflag = 0;
};

constexpr uint8_t HighByte(uint16_t word) {
    return static_cast<uint8_t>(word >> 8);
}
constexpr uint8_t LowByte(uint16_t word) {
    return static_cast<uint8_t>(word & 0xFF);
}
constexpr uint16_t MakeWord(uint8_t high, uint8_t low) {
    return static_cast<uint16_t>((uint16_t{high} << 8) | low);
}

using InterruptService = void (*)(Regs* regs);

// Places `service` at `address` and points `vector` at it.
void InstallService(uint8_t vector, FarAddress address, InterruptService service);
// Forgets every service (the vector table itself is memory: see MemoryReset).
void RemoveAllServices();

// Issues software interrupt `vector`: runs the service the vector points to;
// a vector that points at no service returns with the registers unchanged.
void int86(uint8_t vector, Regs* regs);

}  // namespace dospc
