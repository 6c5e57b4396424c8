// libFuzzer target: random sequences of int 67h calls, and of reads and
// writes through the page frame, against the expanded-memory driver. A small
// model of handles, pages, saved maps and page contents says what every call
// must answer and what every byte read through the frame must be.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "dospc/ems/ems.h"
#include "dospc/memory/interrupts.h"
#include "dospc/memory/memory.h"
#include "fuzz/fuzz_support.h"

namespace {

using dospc::HighByte;
using dospc::LowByte;
using dospc::MakeWord;
using dospc::Regs;
using fuzz_support::Bytes;
using fuzz_support::Check;

constexpr uint32_t kPageBytes = 0x4000;
constexpr int kHandles = 64;
constexpr int kSavedMapsAtOnce = 16;
// Size 0 runs without a driver; the others give 1, 4, 64 and 256 pages, so that both small and
// roomy pools are tried.
constexpr uint32_t kSizesKb[] = {0, 16, 64, 1024, 4096};

// An unmapped window is reset to Shown{} as a whole, so two unmapped windows compare equal; ask
// `mapped` before comparing.
struct Shown {
    bool mapped = false;
    uint16_t handle = 0;
    uint16_t page = 0;
    bool operator==(const Shown&) const = default;
};
using Frame = std::array<Shown, 4>;

// Two rules hold between calls: a closed handle has no pages, and a mapped entry of `frame` names
// a page that exists. `saved` is not bound by the second, since a handle in a saved map can be
// freed later.
struct Model {
    uint16_t total = 0;
    std::array<bool, kHandles> open{};
    std::array<std::vector<std::vector<uint8_t>>, kHandles> pages{};
    std::array<std::optional<Frame>, kHandles> saved{};
    Frame frame{};

    // Cannot wrap below zero, because an allocation larger than this is refused before the model
    // takes it.
    uint16_t FreePages() const {
        uint32_t used = 0;
        for (const auto& handle_pages : pages) used += static_cast<uint32_t>(handle_pages.size());
        return static_cast<uint16_t>(total - used);
    }
    // The range test comes first: handles drawn from the input go up to 0xFFFF and would index
    // past the array.
    bool Valid(uint16_t handle) const { return handle < kHandles && open[handle]; }
    // Needed for entries from a saved map, whose handle may since have been freed, or given out
    // again with fewer pages.
    bool Exists(const Shown& shown) const {
        return shown.mapped && Valid(shown.handle) && shown.page < pages[shown.handle].size();
    }
    // A physical page whose logical page is shown nowhere else: what the
    // program reads there is that page's content.
    bool Sole(int physical) const {
        if (!frame[physical].mapped) return false;
        for (int other = 0; other < 4; ++other) {
            if (other != physical && frame[other] == frame[physical]) return false;
        }
        return true;
    }
    // Only for a mapped window; the rule that mapped pages exist is what keeps both indexes in
    // range.
    std::vector<uint8_t>& Content(int physical) {
        return pages[frame[physical].handle][frame[physical].page];
    }
};

// The four windows fill one segment: window 2, offset 5 is 0x8005, and the last byte of window 3
// is 0xFFFF, so the offset never wraps.
uint8_t* FrameByte(int physical, uint32_t offset) {
    return dospc::MK_FP(dospc::kEmsFrameSegment,
                        static_cast<uint16_t>(physical * kPageBytes + offset));
}

uint8_t Status(const Regs& out) {
    return HighByte(out.ax);
}

// The registers come in by value, so the caller still holds what it passed and can compare it with
// what comes back.
Regs Call(uint8_t function, Regs in) {
    in.ax = MakeWord(function, LowByte(in.ax));
    dospc::int86(dospc::kEmsVector, &in);
    return in;
}

void ExpectStatus(const Regs& in, const Regs& out, uint8_t status) {
    Check(Status(out) == status, "status (function in high byte of expected)", Status(out),
          HighByte(in.ax) << 8 | status);
    Check(LowByte(out.ax) == LowByte(in.ax), "AL kept", LowByte(out.ax), LowByte(in.ax));
}

// Handles and page numbers near the interesting edges most of the time.
uint16_t SomeHandle(Bytes* in) {
    // Mostly 0 to 7, where open handles gather; then 0 to 39 and 60 to 69, which crosses the
    // table's end at 64; now and then any word.
    const uint8_t pick = in->U8();
    return pick < 200 ? pick % 8 : pick < 250 ? pick % 70 : in->U16();
}
uint16_t SomeCount(Bytes* in) {
    // Mostly 0 to 11. 0xFFFF unmaps in 44h and asks for more than the total in 43h.
    const uint8_t pick = in->U8();
    return pick < 200 ? pick % 12 : pick < 240 ? 0xFFFF : in->U16();
}

// Makes one call chosen by the input and works out the expected answer from the model before
// changing it. A refused call leaves the model as it was, so the next calls also test that the
// driver changed nothing.
void OneCall(Model* model, Bytes* in) {
    Regs regs;
    regs.ax = in->U8();  // AL is an input of 44h only; it must survive every other call
    const uint8_t op = in->U8() % 13;
    switch (op) {
        case 0: {  // 40h status
            const Regs out = Call(0x40, regs);
            ExpectStatus(regs, out, 0);
            break;
        }
        case 1: {  // 41h frame
            const Regs out = Call(0x41, regs);
            ExpectStatus(regs, out, 0);
            Check(out.bx == dospc::kEmsFrameSegment, "frame segment", out.bx);
            break;
        }
        case 2: {  // 42h counts
            const Regs out = Call(0x42, regs);
            ExpectStatus(regs, out, 0);
            Check(out.bx == model->FreePages(), "free pages", out.bx, model->FreePages());
            Check(out.dx == model->total, "total pages", out.dx, model->total);
            break;
        }
        case 3: {  // 43h allocate
            regs.bx = SomeCount(in);
            // A marker that is no handle, so that a DX written by a refused call shows.
            regs.dx = 0xBEEF;
            const Regs out = Call(0x43, regs);
            // The driver must give the lowest closed handle. Handle 0 is open from the start, so
            // the first one given is 1.
            int unused = -1;
            for (int h = 0; h < kHandles && unused < 0; ++h) {
                if (!model->open[h]) unused = h;
            }
            // The order of the tests matters when several apply. With 4 pages in all and 3 in use,
            // asking for 5 gives 0x87, for 2 gives 0x88 and for 1 succeeds if a handle is left.
            const uint8_t expected = regs.bx == 0                   ? 0x89
                                     : regs.bx > model->total       ? 0x87
                                     : regs.bx > model->FreePages() ? 0x88
                                     : unused < 0                   ? 0x85
                                                                    : 0x00;
            ExpectStatus(regs, out, expected);
            if (expected != 0) {
                Check(out.dx == 0xBEEF, "DX left alone on a refused allocation", out.dx);
                break;
            }
            Check(out.dx == unused, "handle given", out.dx, unused);
            model->open[unused] = true;
            // New pages must read as zero, even where an earlier owner wrote to the same memory.
            model->pages[unused].assign(regs.bx, std::vector<uint8_t>(kPageBytes, 0));
            break;
        }
        case 4: {  // 44h map
            // 4 and 5 are past the last window, so the refusal with 0x8B is reached too.
            regs.ax = MakeWord(0, in->U8() % 6);
            regs.bx = in->U8() < 30 ? 0xFFFF : SomeCount(in);
            regs.dx = SomeHandle(in);
            const Regs out = Call(0x44, regs);
            const int physical = LowByte(regs.ax);
            // The handle is judged first, so a bad handle with window 5 gives 0x83, and even
            // unmapping needs a valid handle. 0xFFFF must be tested before the page range, which
            // it would always fail.
            const uint8_t expected = !model->Valid(regs.dx)                    ? 0x83
                                     : physical >= 4                           ? 0x8B
                                     : regs.bx == 0xFFFF                       ? 0x00
                                     : regs.bx >= model->pages[regs.dx].size() ? 0x8A
                                                                               : 0x00;
            ExpectStatus(regs, out, expected);
            if (expected != 0) break;
            model->frame[physical] = regs.bx == 0xFFFF ? Shown{} : Shown{true, regs.dx, regs.bx};
            break;
        }
        case 5: {  // 45h free
            regs.dx = SomeHandle(in);
            const Regs out = Call(0x45, regs);
            // A saved map blocks the release until 48h has taken it back.
            const uint8_t expected = !model->Valid(regs.dx)              ? 0x83
                                     : model->saved[regs.dx].has_value() ? 0x86
                                                                         : 0x00;
            ExpectStatus(regs, out, expected);
            if (expected != 0) break;
            // The windows go before the pages do; an entry left mapped would make Content index an
            // emptied vector.
            for (Shown& shown : model->frame) {
                if (shown.mapped && shown.handle == regs.dx) shown = Shown{};
            }
            model->pages[regs.dx].clear();
            // Handle 0 stays open after its release, so 43h never gives it out.
            model->open[regs.dx] = regs.dx == 0;
            break;
        }
        case 6: {  // 46h version
            const Regs out = Call(0x46, regs);
            // The whole of AX is compared here, as AL carries the version and is not kept.
            Check(out.ax == 0x0040, "version 4.0 with status 0", out.ax, 0x40);
            break;
        }
        case 7: {  // 47h save map
            regs.dx = SomeHandle(in);
            const Regs out = Call(0x47, regs);
            int saved = 0;
            for (const auto& map : model->saved) saved += map.has_value();
            // A handle that already has a map gets 0x8D even when all sixteen places are taken.
            const uint8_t expected = !model->Valid(regs.dx)              ? 0x83
                                     : model->saved[regs.dx].has_value() ? 0x8D
                                     : saved >= kSavedMapsAtOnce         ? 0x8C
                                                                         : 0x00;
            ExpectStatus(regs, out, expected);
            // All four windows are saved, whichever handles their pages belong to.
            if (expected == 0) model->saved[regs.dx] = model->frame;
            break;
        }
        case 8: {  // 48h restore map
            regs.dx = SomeHandle(in);
            const Regs out = Call(0x48, regs);
            const uint8_t expected = !model->Valid(regs.dx)               ? 0x83
                                     : !model->saved[regs.dx].has_value() ? 0x8E
                                                                          : 0x00;
            ExpectStatus(regs, out, expected);
            if (expected != 0) break;
            Frame restored = *model->saved[regs.dx];
            // A map serves once: a second 48h gives 0x8E, and the handle can be freed again. The
            // copy above has to be taken before this.
            model->saved[regs.dx].reset();
            // Say window 0 showed page 3 of handle 2 when saved, and handle 2 was then freed and
            // given again with 2 pages: the window comes back unmapped. Had it shown page 1, it
            // would show the new page 1.
            for (Shown& shown : restored) {
                if (!model->Exists(shown)) shown = Shown{};
            }
            model->frame = restored;
            break;
        }
        case 9: {  // 4Bh handle count
            const Regs out = Call(0x4B, regs);
            ExpectStatus(regs, out, 0);
            // Handle 0 counts as well, so the answer is at least 1.
            int open = 0;
            for (bool o : model->open) open += o;
            Check(out.bx == open, "open handles", out.bx, open);
            break;
        }
        case 10: {  // 4Ch pages of a handle
            regs.dx = SomeHandle(in);
            // More than any total here, so a driver that leaves BX alone on a valid handle is
            // caught.
            regs.bx = 0xBEEF;
            const Regs out = Call(0x4C, regs);
            const bool valid = model->Valid(regs.dx);
            ExpectStatus(regs, out, valid ? 0x00 : 0x83);
            if (valid) {
                Check(out.bx == model->pages[regs.dx].size(), "pages of the handle", out.bx,
                      static_cast<long>(model->pages[regs.dx].size()));
            }
            break;
        }
        case 11: {  // a function the driver does not have
            static constexpr uint8_t kAbsent[] = {0x00, 0x3F, 0x49, 0x4A, 0x4D, 0x50, 0x5A, 0xFF};
            const Regs out = Call(kAbsent[in->U8() % sizeof kAbsent], regs);
            ExpectStatus(regs, out, 0x84);
            break;
        }
        default: {  // bytes written through the frame, then some read back
            const int physical = in->U8() % 4;
            const uint32_t offset = in->U16() % kPageBytes;
            const uint32_t length = 1 + in->U8() % 64;
            // Stops at the end of the window: from offset 0x3FF0 at most 16 bytes are written.
            // Bytes put in an unmapped window are not recorded, and CheckFrame passes over it.
            for (uint32_t i = 0; i < length && offset + i < kPageBytes; ++i) {
                const uint8_t value = in->U8();
                *FrameByte(physical, offset + i) = value;
                // Through a page shown twice the other copy is stale until mapped again.
                if (model->Sole(physical)) {
                    model->Content(physical)[offset + i] = value;
                } else if (model->frame[physical].mapped) {
                    model->Content(physical)[offset + i] = value;
                    // The model has one content for the page, so each other window showing it gets
                    // the byte too; otherwise CheckFrame would find the old byte there.
                    for (int other = 0; other < 4; ++other) {
                        if (other != physical && model->frame[other] == model->frame[physical]) {
                            *FrameByte(other, offset + i) = value;
                        }
                    }
                }
            }
            break;
        }
    }
}

// Every page shown in the frame reads as its model content.
void CheckFrame(Model* model) {
    for (int physical = 0; physical < 4; ++physical) {
        if (!model->frame[physical].mapped) continue;
        const std::vector<uint8_t>& content = model->Content(physical);
        // The whole-page compare settles the usual case; the byte loop runs only to find the first
        // difference.
        if (std::memcmp(FrameByte(physical, 0), content.data(), kPageBytes) == 0) continue;
        for (uint32_t i = 0; i < kPageBytes; ++i) {
            if (*FrameByte(physical, i) != content[i]) {
                // The expected number is a place, not a value: window 2, offset 5 is reported as
                // 32773.
                fuzz_support::Fail("frame byte (physical page * 16384 + offset)",
                                   *FrameByte(physical, i), physical * long{kPageBytes} + i);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in{data, size};
    // Memory and services are cleared before the driver goes in, so no handle or page content
    // carries over from the input before and a crash can be repeated from its input alone.
    dospc::MemoryReset();
    dospc::RemoveAllServices();
    const uint32_t kb = kSizesKb[in.U8() % std::size(kSizesKb)];
    dospc::EmsDriverInstall({.kilobytes = kb});

    if (kb == 0) {
        // No driver: the vector leads nowhere that changes a register.
        const Regs in_regs{.ax = 0x4000, .bx = 1, .cx = 2, .dx = 3};
        Regs out = in_regs;
        dospc::int86(dospc::kEmsVector, &out);
        Check(out.ax == in_regs.ax && out.bx == in_regs.bx && out.dx == in_regs.dx,
              "registers unchanged without a driver");
        return 0;
    }

    Model model;
    model.total = static_cast<uint16_t>(kb / 16);
    // Handle 0 exists before any allocation, with no pages: mapping its page 0 gives 0x8A.
    model.open[0] = true;
    int steps = 0;
    // The cap bounds the time a long input takes. Each step draws at least two bytes, with zeros
    // once the input is used up, so the loop also ends by itself.
    while (!in.Empty() && steps < 2000) {
        OneCall(&model, &in);
        // Comparing up to 64 KB after every call would be slow. After 20 steps the frame has been
        // checked at step 16, and the check below the loop covers the last four.
        if (++steps % 16 == 0) CheckFrame(&model);
    }
    CheckFrame(&model);
    return 0;
}
