// DOS memory services (int 21h functions 48h, 49h, 4Ah) over the emulated
// conventional memory. The bookkeeping is DOS's own: a chain of 16-byte
// memory control blocks inside the arena, so a memory reset at power-on
// resets it too, and a program that writes past its block damages the chain
// the way it would under DOS.
#include <cstdint>

#include "dospc/dos/dos.h"
#include "dospc/memory/memory.h"

namespace dospc {

int _doserrno = 0;

namespace {

// The arena: from the first segment up to the video memory at A000h.
constexpr uint16_t kArenaFirst = 0x1000;
constexpr uint16_t kArenaEnd = 0xA000;

// A control block: the signature byte ('M' for a block followed by another,
// 'Z' for the last), the owner word (0: free) and the size in paragraphs,
// not counting the control block itself.
constexpr uint8_t kMiddle = 'M';
constexpr uint8_t kLast = 'Z';
constexpr uint16_t kOwnerOffset = 1;
constexpr uint16_t kSizeOffset = 3;
constexpr uint16_t kFree = 0;
constexpr uint16_t kProgramOwner = 0x0100;

// DOS error codes.
constexpr int kChainDestroyed = 7;
constexpr int kInsufficientMemory = 8;
constexpr int kInvalidBlock = 9;

struct Block {
    uint16_t mcb;
    uint8_t signature;
    uint16_t owner;
    uint16_t size;
};

Block ReadBlock(uint16_t mcb) {
    return Block{mcb, PeekByte(mcb, 0), PeekWord(mcb, kOwnerOffset), PeekWord(mcb, kSizeOffset)};
}

void WriteBlock(const Block& block) {
    PokeByte(block.mcb, 0, block.signature);
    PokeWord(block.mcb, kOwnerOffset, block.owner);
    PokeWord(block.mcb, kSizeOffset, block.size);
}

uint16_t NextMcb(const Block& block) {
    return static_cast<uint16_t>(block.mcb + 1 + block.size);
}

// Memory starts zeroed: the first service call after a reset lays the
// arena out as one free block.
void EnsureArena() {
    if (PeekByte(kArenaFirst, 0) != 0) return;
    WriteBlock(Block{kArenaFirst, kLast, kFree, kArenaEnd - kArenaFirst - 1});
}

bool ValidSignature(uint8_t signature) {
    return signature == kMiddle || signature == kLast;
}

// A block that runs past the arena or has a damaged neighbour means the
// chain was overwritten.
bool WellFormed(const Block& block) {
    if (!ValidSignature(block.signature)) return false;
    const uint32_t end = uint32_t{block.mcb} + 1 + block.size;
    return block.signature == kLast ? end == kArenaEnd : end < kArenaEnd;
}

// Joins a free block with the free blocks that follow it.
void Merge(Block* block) {
    while (block->owner == kFree && block->signature == kMiddle) {
        const Block next = ReadBlock(NextMcb(*block));
        if (!WellFormed(next) || next.owner != kFree) return;
        block->size = static_cast<uint16_t>(block->size + 1 + next.size);
        block->signature = next.signature;
        WriteBlock(*block);
    }
}

// Cuts `block` to `size` paragraphs; the rest becomes a free block after it.
void Split(Block* block, uint16_t size) {
    if (block->size <= size) return;
    const Block rest{static_cast<uint16_t>(block->mcb + 1 + size), block->signature, kFree,
                     static_cast<uint16_t>(block->size - size - 1)};
    block->size = size;
    block->signature = kMiddle;
    WriteBlock(*block);
    WriteBlock(rest);
    Block merged = rest;
    Merge(&merged);
}

// Finds the control block of the block whose memory starts at `segment`.
bool FindOwnedBlock(unsigned segment, Block* found) {
    EnsureArena();
    uint16_t mcb = kArenaFirst;
    for (;;) {
        const Block block = ReadBlock(mcb);
        if (!WellFormed(block)) {
            _doserrno = kChainDestroyed;
            return false;
        }
        if (uint32_t{block.mcb} + 1 == segment) {
            if (block.owner == kFree) break;
            *found = block;
            return true;
        }
        if (block.signature == kLast) break;
        mcb = NextMcb(block);
    }
    _doserrno = kInvalidBlock;
    return false;
}

}  // namespace

int allocmem(unsigned paragraphs, unsigned* segment) {
    EnsureArena();
    uint16_t largest = 0;
    uint16_t mcb = kArenaFirst;
    for (;;) {
        Block block = ReadBlock(mcb);
        if (!WellFormed(block)) {
            _doserrno = kChainDestroyed;
            return largest;
        }
        Merge(&block);
        if (block.owner == kFree) {
            if (block.size >= paragraphs && paragraphs <= 0xFFFF) {
                Split(&block, static_cast<uint16_t>(paragraphs));
                block.owner = kProgramOwner;
                WriteBlock(block);
                *segment = block.mcb + 1u;
                return -1;
            }
            if (block.size > largest) largest = block.size;
        }
        if (block.signature == kLast) break;
        mcb = NextMcb(block);
    }
    _doserrno = kInsufficientMemory;
    return largest;
}

int freemem(unsigned segment) {
    Block block{};
    if (!FindOwnedBlock(segment, &block)) return -1;
    block.owner = kFree;
    WriteBlock(block);
    Merge(&block);
    return 0;
}

int setblock(unsigned segment, unsigned paragraphs) {
    Block block{};
    if (!FindOwnedBlock(segment, &block)) return 0;
    if (paragraphs <= block.size) {
        Split(&block, static_cast<uint16_t>(paragraphs));
        return -1;
    }
    // Growing takes the free blocks that follow, as far as they reach.
    uint32_t reachable = block.size;
    if (block.signature == kMiddle) {
        Block next = ReadBlock(NextMcb(block));
        if (WellFormed(next) && next.owner == kFree) {
            Merge(&next);
            reachable += 1u + next.size;
            if (paragraphs <= reachable) {
                block.size = static_cast<uint16_t>(reachable);
                block.signature = next.signature;
                WriteBlock(block);
                Split(&block, static_cast<uint16_t>(paragraphs));
                return -1;
            }
        }
    }
    _doserrno = kInsufficientMemory;
    return static_cast<int>(reachable);
}

}  // namespace dospc
