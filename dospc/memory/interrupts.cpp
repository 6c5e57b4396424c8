/*
 * Keeps host functions in a map beside emulated memory, found again through the address a vector
 * holds.
 */
#include "dospc/memory/interrupts.h"

#include <unordered_map>

namespace dospc {
namespace {

// Host code by the linear address it was placed at.
std::unordered_map<uint32_t, InterruptService> services;

// Aliases share one key: C800:0000 and C000:8000 both give 0xC8000.
uint32_t LinearOf(FarAddress address) {
    return LinearAddress(address.segment, address.offset);
}

}  // namespace

void InstallService(uint8_t vector, FarAddress address, InterruptService service) {
    // Services at other addresses stay, so a vector set back to one reaches it again.
    services[LinearOf(address)] = service;
    setvect(vector, address);
}

void RemoveAllServices() {
    services.clear();
}

void int86(uint8_t vector, Regs* regs) {
    const auto found = services.find(LinearOf(getvect(vector)));
    if (found == services.end() || found->second == nullptr) {
        return;
    }
    found->second(regs);
}

}  // namespace dospc
