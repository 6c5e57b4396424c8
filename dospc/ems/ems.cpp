// The expanded-memory driver: LIM EMS 4.0 functions 40h to 4Ch over 16 KiB
// logical pages kept in host memory. A mapped page is copied into the page
// frame of emulated memory; what the program changed there is copied back
// before the page is read again or something else takes its place. Only
// changed bytes go back, and they go to every other place of the frame that
// shows the same page too, so a page shown at two places acts as one memory:
// each place sees a write through the other at the next call to the driver.
#include "dospc/ems/ems.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace dospc {
namespace {

enum class EmsStatus : uint8_t {
    kOk = 0x00,
    kInvalidHandle = 0x83,
    kInvalidFunction = 0x84,
    kNoHandleLeft = 0x85,
    kSavedMapPending = 0x86,  // a handle with a saved map cannot be freed
    kMoreThanTotal = 0x87,
    kMoreThanFree = 0x88,
    kZeroPages = 0x89,
    kLogicalOutOfRange = 0x8A,
    kPhysicalOutOfRange = 0x8B,
    kSaveAreaFull = 0x8C,
    kAlreadySaved = 0x8D,
    kNothingSaved = 0x8E,
};

constexpr uint32_t kPageBytes = 0x4000;
constexpr uint32_t kPageKilobytes = kPageBytes / 1024;
constexpr int kPhysicalPages = 4;
constexpr uint32_t kMaxLogicalPages = 0xFFFF;  // counts travel in 16-bit registers
constexpr int kMaxHandles = 64;                // handle 0, the system's, included
constexpr int kSaveAreaContexts = 16;          // mapping contexts 47h can hold at once
constexpr uint8_t kVersion = 0x40;             // 4.0: major in the high nibble
constexpr uint16_t kUnmapLogicalPage = 0xFFFF;
constexpr uint32_t kCompareBlockBytes = 64;  // divides kPageBytes

// Device header at kEmsDriverSegment:0000, the shape DOS gives character
// devices; detection only looks at the name.
//   00h  dword  next device (FFFF:FFFF, none)
//   04h  word   attributes (8000h: character device)
//   06h  word   strategy entry
//   08h  word   interrupt entry
//   0Ah  8      device name
constexpr uint16_t kHeaderNameOffset = 0x000A;
constexpr uint16_t kServiceOffset = 0x0012;  // right after the header
constexpr std::string_view kDeviceName = "EMMXXXX0";
constexpr std::string_view kLowerCaseDeviceName = "emmxxxx0";

struct Handle {
    bool open = false;
    std::vector<uint8_t> bytes;  // its logical pages, one after the other
    uint16_t Pages() const { return static_cast<uint16_t>(bytes.size() / kPageBytes); }
};

// Which logical page a physical page of the frame shows.
struct Mapping {
    bool mapped = false;
    uint16_t handle = 0;
    uint16_t logical_page = 0;
};

using FrameMap = std::array<Mapping, kPhysicalPages>;
using PageBytes = std::array<uint8_t, kPageBytes>;

struct DriverState {
    uint16_t total_pages = 0;
    uint8_t status_fault = 0;
    std::array<Handle, kMaxHandles> handles{};
    FrameMap frame{};
    // What each physical page held when last copied in, to find what changed.
    // Made at the first mapping: a program that never maps a page (the
    // converter) never pays for its 64 KiB.
    std::vector<PageBytes> frame_as_copied;
    std::array<std::optional<FrameMap>, kMaxHandles> saved_maps{};
};

DriverState state{};

uint8_t* FramePage(int physical_page) {
    return MK_FP(kEmsFrameSegment, static_cast<uint16_t>(physical_page * kPageBytes));
}

uint8_t* LogicalPage(const Mapping& mapping) {
    return state.handles[mapping.handle].bytes.data() + mapping.logical_page * kPageBytes;
}

uint16_t FreePages() {
    uint32_t allocated = 0;
    for (const Handle& handle : state.handles) {
        allocated += handle.Pages();
    }
    return static_cast<uint16_t>(state.total_pages - allocated);
}

bool ValidHandle(uint16_t handle) {
    return handle < kMaxHandles && state.handles[handle].open;
}

bool SamePage(const Mapping& a, const Mapping& b) {
    return a.mapped && b.mapped && a.handle == b.handle && a.logical_page == b.logical_page;
}

// Keeps what the program wrote through the frame in the page shown there,
// and in every other place of the frame that shows the same page: on a real
// board they are one memory, so whichever place is written next, the
// comparison with what was copied there must see it.
void WriteBack(int physical_page) {
    const Mapping& mapping = state.frame[physical_page];
    if (!mapping.mapped) {
        return;
    }
    std::array<int, kPhysicalPages> twins{};
    int twin_count = 0;
    for (int other = 0; other < kPhysicalPages; ++other) {
        if (other != physical_page && SamePage(state.frame[other], mapping)) {
            twins[twin_count++] = other;
        }
    }
    const uint8_t* frame = FramePage(physical_page);
    PageBytes& as_copied = state.frame_as_copied[physical_page];
    uint8_t* page = LogicalPage(mapping);
    // Programs change few bytes between two calls: blocks are compared
    // whole first, bytes only inside a block that changed.
    for (uint32_t block = 0; block < kPageBytes; block += kCompareBlockBytes) {
        if (std::memcmp(frame + block, as_copied.data() + block, kCompareBlockBytes) == 0) {
            continue;
        }
        for (uint32_t i = block; i < block + kCompareBlockBytes; ++i) {
            if (frame[i] != as_copied[i]) {
                page[i] = frame[i];
                as_copied[i] = frame[i];
                for (int t = 0; t < twin_count; ++t) {
                    FramePage(twins[t])[i] = frame[i];
                    state.frame_as_copied[twins[t]][i] = frame[i];
                }
            }
        }
    }
}

void WriteBackAll() {
    for (int page = 0; page < kPhysicalPages; ++page) {
        WriteBack(page);
    }
}

bool SomePageShownTwice() {
    for (int page = 0; page < kPhysicalPages; ++page) {
        for (int other = page + 1; other < kPhysicalPages; ++other) {
            if (SamePage(state.frame[page], state.frame[other])) return true;
        }
    }
    return false;
}

// Shows `mapping` in the frame, or leaves the frame's bytes to no page when it
// is unmapped.
void Show(int physical_page, const Mapping& mapping) {
    WriteBack(physical_page);
    state.frame[physical_page] = mapping;
    if (!mapping.mapped) {
        return;
    }
    for (int other = 0; other < kPhysicalPages; ++other) {
        if (other != physical_page && SamePage(state.frame[other], mapping)) {
            WriteBack(other);
        }
    }
    if (state.frame_as_copied.empty()) state.frame_as_copied.resize(kPhysicalPages);
    std::memcpy(FramePage(physical_page), LogicalPage(mapping), kPageBytes);
    std::memcpy(state.frame_as_copied[physical_page].data(), LogicalPage(mapping), kPageBytes);
}

void SetStatus(Regs* regs, EmsStatus status) {
    regs->ax = MakeWord(static_cast<uint8_t>(status), LowByte(regs->ax));
}

// 43h  in  BX  pages;  out  DX  handle (left alone on failure)
EmsStatus Allocate(Regs* regs) {
    const uint16_t pages = regs->bx;
    if (pages == 0) {
        return EmsStatus::kZeroPages;
    }
    if (pages > state.total_pages) {
        return EmsStatus::kMoreThanTotal;
    }
    if (pages > FreePages()) {
        return EmsStatus::kMoreThanFree;
    }
    const auto unused = std::find_if(state.handles.begin(), state.handles.end(),
                                     [](const Handle& handle) { return !handle.open; });
    if (unused == state.handles.end()) {
        return EmsStatus::kNoHandleLeft;
    }
    unused->open = true;
    unused->bytes.assign(size_t{pages} * kPageBytes, 0);
    regs->dx = static_cast<uint16_t>(unused - state.handles.begin());
    return EmsStatus::kOk;
}

// 44h  in  AL  physical page;  BX  logical page (FFFFh: unmap);  DX  handle
EmsStatus Map(const Regs& regs) {
    const uint16_t handle = regs.dx;
    const int physical_page = LowByte(regs.ax);
    const uint16_t logical_page = regs.bx;
    if (!ValidHandle(handle)) {
        return EmsStatus::kInvalidHandle;
    }
    if (physical_page >= kPhysicalPages) {
        return EmsStatus::kPhysicalOutOfRange;
    }
    if (logical_page == kUnmapLogicalPage) {
        Show(physical_page, Mapping{});
        return EmsStatus::kOk;
    }
    if (logical_page >= state.handles[handle].Pages()) {
        return EmsStatus::kLogicalOutOfRange;
    }
    Show(physical_page, {.mapped = true, .handle = handle, .logical_page = logical_page});
    return EmsStatus::kOk;
}

// 45h  in  DX  handle. Handle 0 stays open without pages, as LIM has it.
EmsStatus Free(const Regs& regs) {
    const uint16_t handle = regs.dx;
    if (!ValidHandle(handle)) {
        return EmsStatus::kInvalidHandle;
    }
    if (state.saved_maps[handle].has_value()) {
        return EmsStatus::kSavedMapPending;
    }
    // The frame keeps its bytes, but they belong to no page any more.
    for (Mapping& mapping : state.frame) {
        if (mapping.mapped && mapping.handle == handle) {
            mapping = Mapping{};
        }
    }
    state.handles[handle].bytes.clear();
    state.handles[handle].bytes.shrink_to_fit();
    state.handles[handle].open = handle == 0;
    return EmsStatus::kOk;
}

// 47h  in  DX  handle
EmsStatus SaveMap(const Regs& regs) {
    const uint16_t handle = regs.dx;
    if (!ValidHandle(handle)) {
        return EmsStatus::kInvalidHandle;
    }
    if (state.saved_maps[handle].has_value()) {
        return EmsStatus::kAlreadySaved;
    }
    const auto in_use = std::count_if(state.saved_maps.begin(), state.saved_maps.end(),
                                      [](const auto& saved) { return saved.has_value(); });
    if (in_use >= kSaveAreaContexts) {
        return EmsStatus::kSaveAreaFull;
    }
    state.saved_maps[handle] = state.frame;
    return EmsStatus::kOk;
}

// 48h  in  DX  handle. The saved map is used up.
EmsStatus RestoreMap(const Regs& regs) {
    const uint16_t handle = regs.dx;
    if (!ValidHandle(handle)) {
        return EmsStatus::kInvalidHandle;
    }
    if (!state.saved_maps[handle].has_value()) {
        return EmsStatus::kNothingSaved;
    }
    const FrameMap saved = *state.saved_maps[handle];
    state.saved_maps[handle].reset();
    WriteBackAll();
    for (int page = 0; page < kPhysicalPages; ++page) {
        Mapping mapping = saved[page];
        // A page freed since the save is shown as unmapped.
        if (mapping.mapped && (!ValidHandle(mapping.handle) ||
                               mapping.logical_page >= state.handles[mapping.handle].Pages())) {
            mapping = Mapping{};
        }
        state.frame[page] = Mapping{};  // written back above
        Show(page, mapping);
    }
    return EmsStatus::kOk;
}

void WriteDeviceName(std::string_view name) {
    std::memcpy(MK_FP(kEmsDriverSegment, kHeaderNameOffset), name.data(), name.size());
}

// Stands at the vector when there is no driver: like an IRET, it changes nothing.
void NoDriverService(Regs*) {}

}  // namespace

void EmsDriverInstall(const EmsOptions& options) {
    state = DriverState{};
    const FarAddress entry{kEmsDriverSegment, kServiceOffset};
    if (options.kilobytes == 0) {
        WriteDeviceName(std::string_view("\0\0\0\0\0\0\0\0", kDeviceName.size()));
        InstallService(kEmsVector, entry, NoDriverService);
        return;
    }
    state.total_pages =
        static_cast<uint16_t>(std::min(options.kilobytes / kPageKilobytes, kMaxLogicalPages));
    state.status_fault = options.status_fault;
    state.handles[0].open = true;

    PokeWord(kEmsDriverSegment, 0x0000, 0xFFFF);
    PokeWord(kEmsDriverSegment, 0x0002, 0xFFFF);
    PokeWord(kEmsDriverSegment, 0x0004, 0x8000);
    PokeWord(kEmsDriverSegment, 0x0006, kServiceOffset);
    PokeWord(kEmsDriverSegment, 0x0008, kServiceOffset);
    WriteDeviceName(options.lower_case_name ? kLowerCaseDeviceName : kDeviceName);
    InstallService(kEmsVector, entry, EmsService);
}

void EmsService(Regs* regs) {
    // The places showing one page are brought in line at every call, not
    // only when one of them is mapped anew.
    if (SomePageShownTwice()) {
        WriteBackAll();
    }
    EmsStatus status = EmsStatus::kOk;
    switch (HighByte(regs->ax)) {
        case 0x40:  // status
            if (state.status_fault != 0) {
                regs->ax = MakeWord(state.status_fault, LowByte(regs->ax));
                return;
            }
            break;
        case 0x41:  // page frame segment
            // out  BX  segment of the frame
            regs->bx = kEmsFrameSegment;
            break;
        case 0x42:  // page counts
            // out  BX  unallocated pages;  DX  total pages
            regs->bx = FreePages();
            regs->dx = state.total_pages;
            break;
        case 0x43:  // allocate pages
            status = Allocate(regs);
            break;
        case 0x44:  // map a logical page into the frame
            status = Map(*regs);
            break;
        case 0x45:  // free a handle and its pages
            status = Free(*regs);
            break;
        case 0x46:  // version
            // out  AL  version, BCD-like: high nibble major, low nibble minor
            regs->ax = MakeWord(0, kVersion);
            return;
        case 0x47:  // save the frame's mapping for a handle
            status = SaveMap(*regs);
            break;
        case 0x48:  // restore the frame's mapping saved for a handle
            status = RestoreMap(*regs);
            break;
        case 0x4B:  // handle count
            // out  BX  open handles, the system's handle 0 included
            regs->bx = static_cast<uint16_t>(
                std::count_if(state.handles.begin(), state.handles.end(),
                              [](const Handle& handle) { return handle.open; }));
            break;
        case 0x4C:  // pages of a handle
            // in   DX  handle;  out  BX  its pages
            if (!ValidHandle(regs->dx)) {
                status = EmsStatus::kInvalidHandle;
                break;
            }
            regs->bx = state.handles[regs->dx].Pages();
            break;
        default:  // 49h, 4Ah (retired in 4.0) and everything past 4Ch
            status = EmsStatus::kInvalidFunction;
            break;
    }
    SetStatus(regs, status);
}

}  // namespace dospc
