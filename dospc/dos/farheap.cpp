// The far heap, over the host heap, with failures on request so that the
// programs' "no memory" paths can be exercised.
#include <cstdlib>
#include <optional>

#include "dospc/dos/dos.h"
#include "dospc/machine/machine.h"

namespace dospc {

namespace {

std::optional<unsigned long> bytes_left;  // what may still be handed out
unsigned long calls_until_failure = 0;    // 0: no call is marked to fail
unsigned long blocks_in_use = 0;

[[maybe_unused]] const bool kResetAtPowerOn = AddPowerOnReset(&FarHeapNoFailures);

}  // namespace

// Zero bytes still give a distinct block (and count as nothing against a
// budget), so a caller never mistakes an empty block for a failure.
void* farmalloc(unsigned long bytes) {
    if (calls_until_failure != 0 && --calls_until_failure == 0) return nullptr;
    if (bytes_left && bytes > *bytes_left) return nullptr;
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    if (block != nullptr && bytes_left) *bytes_left -= bytes;
    if (block != nullptr) ++blocks_in_use;
    return block;
}

void farfree(void* block) {
    if (block != nullptr) --blocks_in_use;
    std::free(block);
}

unsigned long FarBlocksInUse() {
    return blocks_in_use;
}

// The budget counts bytes handed out since this call; freeing a block does
// not give its bytes back.
void FarHeapFailAfterBytes(unsigned long budget) {
    bytes_left = budget;
}

// Only that one call fails; 0 cancels a pending failure.
void FarHeapFailOnCall(unsigned long n) {
    calls_until_failure = n;
}

void FarHeapNoFailures() {
    bytes_left.reset();
    calls_until_failure = 0;
}

}  // namespace dospc
