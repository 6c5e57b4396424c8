// Real-mode memory of the emulated PC: 1 MiB addressed by segment:offset,
// with the interrupt vector table at 0000:0000 and the BIOS data area at 0040:0000.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dospc {

inline constexpr uint32_t kMemoryBytes = 0x100000;
inline constexpr uint16_t kBiosDataSegment = 0x0040;
inline constexpr uint16_t kTimerTicksOffset = 0x006C;  // 32-bit ticks since midnight
inline constexpr uint16_t kEmsDriverSegment = 0xD000;  // device header of the EMS driver
inline constexpr uint16_t kEmsFrameSegment = 0xE000;   // 64 KiB page frame
inline constexpr uint16_t kMouseDriverSegment = 0xC800;

// 20-bit linear address of seg:off (wraps at 1 MiB like an 8086).
constexpr uint32_t LinearAddress(uint16_t segment, uint16_t offset) {
    return ((uint32_t{segment} << 4) + offset) & (kMemoryBytes - 1);
}

uint8_t* MemoryBase();
// Pointer into emulated memory. The bytes from it up to the end of memory are valid.
uint8_t* MK_FP(uint16_t segment, uint16_t offset);

// Segment and offset of a pointer into emulated memory, normalised so that
// the offset is below 16.
uint16_t FP_SEG(const void* pointer);
uint16_t FP_OFF(const void* pointer);

// How many bytes a block at `block` may span: up to the end of emulated
// memory when it lies inside it (an MK_FP address), else unbounded (host memory, whose
// size its owner knows).
std::size_t BytesUpToMemoryEnd(const void* block);

uint8_t PeekByte(uint16_t segment, uint16_t offset);
uint16_t PeekWord(uint16_t segment, uint16_t offset);  // little-endian
void PokeByte(uint16_t segment, uint16_t offset, uint8_t value);
void PokeWord(uint16_t segment, uint16_t offset, uint16_t value);

struct FarAddress {
    uint16_t segment = 0;
    uint16_t offset = 0;
};

FarAddress getvect(uint8_t vector);
void setvect(uint8_t vector, FarAddress address);

// Zeroes memory and the vector table.
void MemoryReset();

}  // namespace dospc
