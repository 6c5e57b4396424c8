#include "dospc/memory/memory.h"

#include <sys/mman.h>

#include <array>
#include <cstdint>

namespace dospc {
namespace {

// The vector table holds, per vector, the offset word then the segment word.
constexpr uint16_t kVectorBytes = 4;

constexpr size_t kPageBytes = 4096;
alignas(kPageBytes) std::array<uint8_t, kMemoryBytes> memory{};

}  // namespace

uint8_t* MemoryBase() {
    return memory.data();
}

uint8_t* MK_FP(uint16_t segment, uint16_t offset) {
    return memory.data() + LinearAddress(segment, offset);
}

uint16_t FP_SEG(const void* pointer) {
    const auto linear = static_cast<const uint8_t*>(pointer) - memory.data();
    return static_cast<uint16_t>(linear >> 4);
}

uint16_t FP_OFF(const void* pointer) {
    const auto linear = static_cast<const uint8_t*>(pointer) - memory.data();
    return static_cast<uint16_t>(linear & 0xF);
}

std::size_t BytesUpToMemoryEnd(const void* block) {
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    const auto start = reinterpret_cast<std::uintptr_t>(memory.data());
    if (at < start || at - start >= kMemoryBytes) {
        return SIZE_MAX;
    }
    return kMemoryBytes - (at - start);
}

uint8_t PeekByte(uint16_t segment, uint16_t offset) {
    return memory[LinearAddress(segment, offset)];
}

uint16_t PeekWord(uint16_t segment, uint16_t offset) {
    // The high byte wraps within the segment, as on an 8086.
    const uint8_t low = PeekByte(segment, offset);
    const uint8_t high = PeekByte(segment, static_cast<uint16_t>(offset + 1));
    return static_cast<uint16_t>((uint16_t{high} << 8) | low);
}

void PokeByte(uint16_t segment, uint16_t offset, uint8_t value) {
    memory[LinearAddress(segment, offset)] = value;
}

void PokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
    PokeByte(segment, offset, static_cast<uint8_t>(value & 0xFF));
    PokeByte(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

FarAddress getvect(uint8_t vector) {
    const auto entry = static_cast<uint16_t>(vector * kVectorBytes);
    return FarAddress{.segment = PeekWord(0, static_cast<uint16_t>(entry + 2)),
                      .offset = PeekWord(0, entry)};
}

void setvect(uint8_t vector, FarAddress address) {
    const auto entry = static_cast<uint16_t>(vector * kVectorBytes);
    PokeWord(0, entry, address.offset);
    PokeWord(0, static_cast<uint16_t>(entry + 2), address.segment);
}

void MemoryReset() {
    // Handing the pages back makes them read as zero again without touching
    // all 1 MiB, which would cost a program's start a page fault per page.
    if (madvise(memory.data(), memory.size(), MADV_DONTNEED) != 0) memory.fill(0);
}

}  // namespace dospc
