// The LIM EMS 4.0 expanded-memory driver, reached like software interrupt 0x67.
#pragma once

#include <cstdint>

#include "dospc/memory/interrupts.h"
#include "dospc_machine_face.h"  // machine face: not for programs or the toolkit

namespace dospc {

inline constexpr uint8_t kEmsVector = 0x67;

struct EmsOptions {
    uint32_t kilobytes = 4096;     // 0: no driver (the vector points at no device name)
    bool lower_case_name = false;  // device header says "emmxxxx0"
    uint8_t status_fault = 0;      // non-zero: the status call answers this code
};

void EmsDriverInstall(const EmsOptions& options);
void EmsService(Regs* regs);

}  // namespace dospc
