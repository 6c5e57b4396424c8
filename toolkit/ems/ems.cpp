/*
 * Wraps the int 67h functions of the expanded-memory driver. Requests pass through one helper that
 * puts the function number in AH, raises the interrupt and records the returned status in the
 * shared state. Results are stored whether or not the call succeeded, so callers ask EMSFailed
 * right after a call, before the next one overwrites the status. InitEMS comes first, because it
 * checks that a driver is there at all.
 */
#include "toolkit/ems/ems.h"

#include <array>
#include <cstring>

#include "dospc/memory/interrupts.h"
#include "dospc/memory/memory.h"

namespace toolkit {
namespace {

constexpr uint8_t kEMSInterrupt = 0x67;
constexpr uint16_t kDeviceNameOffset = 0x000A;
constexpr char kDeviceName[] = "EMMXXXX0";
constexpr uint8_t kFirstStatusWithText = 0x80;

// Indexed by status minus 80h, so the order is fixed: 83h gives entry 3, the invalid handle text.
constexpr std::array<const char*, 16> kStatusTexts = {
    "internal EMM s/w error. Possible memory corrution.",
    "EMM h/w error.",
    "EMM busy.",
    "invalid EMM handle.",
    "invalid EMM function.",
    "No more EMM handles.",
    "Can't save or  restore EMM registers.",
    "Out of phys pages - none allocated.",
    "Out of pages - none allocated.",
    "Attempt to alloc no pages.",
    "Range error for logical page.",
    "Invalid phys page - not 0-3",
    "Save area is full.",
    "Already saved for that handle.",
    "Cant find restore for that handle.",
    "invalid EMM sub-function.",
};

// Issues the call with AH = function and records the driver's status.
dospc::Regs Call(uint8_t function, dospc::Regs regs = {}) {
    // The low byte of AX is kept because MapEMSPage passes the physical page there: function 44h
    // with page 2 makes AX 4402h.
    regs.ax = dospc::MakeWord(function, dospc::LowByte(regs.ax));
    dospc::int86(kEMSInterrupt, &regs);
    EMSStatus = dospc::HighByte(regs.ax);
    // A status without a text, 0 included, leaves the previous message standing, so EMSMessage
    // means something only after a failure.
    if (const char* text = EMSStatusText(EMSStatus)) {
        std::strncpy(EMSMessage, text, kEMSMessageSize - 1);
        EMSMessage[kEMSMessageSize - 1] = '\0';
    }
    return regs;
}

}  // namespace

const char* EMSStatusText(uint8_t status) {
    if (status < kFirstStatusWithText || status >= kFirstStatusWithText + kStatusTexts.size()) {
        return nullptr;
    }
    return kStatusTexts[status - kFirstStatusWithText];
}

void GetEMSStatus() {
    Call(0x40);
}

void GetPageFrame(uint16_t* frame) {
    *frame = Call(0x41).bx;
}

void GetPageCounts(uint16_t* total, uint16_t* freePages) {
    const dospc::Regs out = Call(0x42);
    *total = out.dx;
    *freePages = out.bx;
}

// The caller owns the handle and must give it back with FreeEMSPages; DOS does not reclaim
// expanded memory when a program ends.
void AllocEMSPages(uint16_t pages, uint16_t* handle) {
    dospc::Regs in;
    in.bx = pages;
    *handle = Call(0x43, in).dx;
}

void MapEMSPage(uint8_t physical, uint16_t logical, uint16_t handle) {
    dospc::Regs in;
    in.ax = physical;
    in.bx = logical;
    in.dx = handle;
    Call(0x44, in);
}

void FreeEMSPages(uint16_t handle) {
    dospc::Regs in;
    in.dx = handle;
    Call(0x45, in);
}

void GetEMSVersion(uint8_t* version) {
    *version = dospc::LowByte(Call(0x46).ax);
}

// Pairs with RestoreEMSMap on the same handle; a second save before the restore is refused with
// 8Dh.
void SaveEMSMap(uint16_t handle) {
    dospc::Regs in;
    in.dx = handle;
    Call(0x47, in);
}

void RestoreEMSMap(uint16_t handle) {
    dospc::Regs in;
    in.dx = handle;
    Call(0x48, in);
}

void GetEMSHandleCount(uint16_t* count) {
    *count = Call(0x4B).bx;
}

void GetEMSHandlePages(uint16_t handle, uint16_t* pages) {
    dospc::Regs in;
    in.dx = handle;
    *pages = Call(0x4C, in).bx;
}

bool DetectEMS() {
    // The driver's device header starts at offset 0 of the vector's segment, with its 8-character
    // name at offset 0Ah. Reading memory avoids calling an interrupt that may have no handler.
    const uint16_t segment = dospc::getvect(kEMSInterrupt).segment;
    // Compared like strncmp: a zero byte on both sides ends the name early.
    for (uint16_t i = 0; i < sizeof kDeviceName - 1; ++i) {
        const auto byte = static_cast<char>(
            dospc::PeekByte(segment, static_cast<uint16_t>(kDeviceNameOffset + i)));
        if (byte != kDeviceName[i]) return false;
        if (byte == '\0') break;
    }
    return true;
}

void InitEMS() {
    if (!DetectEMS()) {
        EMSReady = false;
        return;
    }
    GetEMSStatus();
    // Readiness is settled by this first status alone; the calls below change EMSStatus but not
    // EMSReady.
    EMSReady = EMSStatus == 0;
    if (!EMSReady) return;
    GetPageCounts(&EMSTotalPages, &EMSFreePages);
    GetPageFrame(&EMSFrame);
    GetEMSVersion(&EMSVersion);
    GetEMSHandleCount(&EMSHandleCount);
}

bool EMSFailed() {
    return EMSStatus != 0;
}

}  // namespace toolkit
