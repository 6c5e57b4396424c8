#include "toolkit/core/areas.h"

#include <algorithm>

#include "dospc/dos/dos.h"
#include "dospc/graphics/graphics.h"
#include "dospc/memory/memory.h"
#include "toolkit/core/draw.h"
#include "toolkit/core/graphics.h"
#include "toolkit/ems/ems.h"
#include "toolkit/mouse/mouse.h"
#include "toolkit/shared/metrics.h"
#include "toolkit/shared/narrow.h"

namespace toolkit {
namespace {

// The most one BGI image, one far block and the four pages of the frame hold.
constexpr int32_t kStripLimit = 65536;

bool InExpandedMemory() {
    return UseEMS != 0 && EMSReady;
}

int32_t ImageSize(const Rect& r) {
    return static_cast<int32_t>(dospc::imagesize(r.left, r.top, r.right, r.bottom));
}

void FarMemoryBeeps() {
    Beep(500, 250);
    dospc::nosound();
    Delay(75);
    Beep(500, 250);
    dospc::nosound();
}

// Stores r in far-memory strips into the slots from SaveDepth on, advancing
// SaveDepth for every strip after the first.
void StoreFar(const Rect* r, int32_t total, int32_t rows, int16_t* status) {
    int16_t& d = SaveDepth;
    *status = kDone;
    SavedAreas[d].size = total;
    SavedAreas[d].rect = *r;
    SavedAreas[d].link = 0;
    Rect strip = *r;
    for (;;) {
        if (total > kStripLimit) {
            strip.bottom = Narrow(std::min<int32_t>(strip.top + rows - 1, r->bottom));
        }
        SavedArea& slot = SavedAreas[d];
        slot.rect = strip;
        slot.expanded = 0;
        const int32_t n = ImageSize(strip);
        void* buffer = dospc::farmalloc(static_cast<unsigned long>(n));
        if (buffer == nullptr) {
            *status = kNoMemory;
            FarMemoryBeeps();
            return;
        }
        slot.image = buffer;
        dospc::getimage(strip.left, strip.top, strip.right, strip.bottom, buffer);
        slot.size = n;
        slot.free = 0;
        if (strip.bottom >= r->bottom) return;
        strip.top = Narrow(strip.bottom + 1);
        ++d;
        if (d > kSavedAreaSlots) {
            *status = kSlotBusy;
            return;
        }
        SavedAreas[d].link = -1;
    }
}

// Stores r under one expanded-memory handle in slot SaveDepth. False, with
// nothing held, when expanded memory cannot take it: too few pages, a
// refusal of the driver (its status stays in EMSStatus), or rows too wide
// for the page frame.
bool StoreExpanded(const Rect* r, int32_t total, int32_t rows) {
    SavedArea& slot = SavedAreas[SaveDepth];
    slot.size = total;
    slot.rect = *r;
    slot.link = Narrow(rows - 1);
    // A row that fills more than half of 64 KB leaves no rows to count the
    // pages by: the page frame cannot take such an area.
    if (rows < 2) return false;
    const int32_t pages = CeilDiv((r->bottom - r->top) * 4, rows - 1);
    slot.pages = static_cast<uint8_t>(pages);
    uint16_t total_pages = 0;
    uint16_t free_pages = 0;
    GetPageCounts(&total_pages, &free_pages);
    if (pages > free_pages || EMSFailed()) return false;
    uint16_t handle = 0;
    AllocEMSPages(static_cast<uint16_t>(pages), &handle);
    if (EMSFailed()) return false;
    slot.handle = handle;
    Rect strip = *r;
    for (int group = 1;; ++group) {
        if (total > kStripLimit) {
            strip.bottom = Narrow(std::min<int32_t>(strip.top + rows - 1, r->bottom));
        }
        const int32_t n = CeilDiv(ImageSize(strip), kEMSPageBytes);
        for (int32_t p = 0; p < n; ++p) {
            MapEMSPage(static_cast<uint8_t>(p), static_cast<uint16_t>((group - 1) * 4 + p), handle);
            if (EMSFailed()) {
                // The handle would otherwise stay allocated with no slot to free it.
                FreeEMSPages(handle);
                return false;
            }
        }
        dospc::getimage(strip.left, strip.top, strip.right, strip.bottom,
                        dospc::MK_FP(EMSFrame, 0));
        if (strip.bottom >= r->bottom) break;
        strip.top = Narrow(strip.bottom + 1);
    }
    slot.expanded = 1;
    slot.free = 0;
    return true;
}

// Stores r into the slots from SaveDepth on: in expanded memory when it is
// in use and can take the area, else in far memory, so that a save never
// fails for want of expanded memory while the far heap has room.
void Store(const Rect* r, int16_t* status) {
    if (SavedAreas[SaveDepth].free == 0) {
        *status = kSlotBusy;
        return;
    }
    const Rect one_row{r->left, r->top, r->right, r->top};
    const int32_t rowsize = ImageSize(one_row);
    const int32_t total = (r->bottom - r->top + 1) * rowsize;
    const int32_t rows = kStripLimit / rowsize;
    if (InExpandedMemory() && StoreExpanded(r, total, rows)) {
        *status = kDone;
        return;
    }
    StoreFar(r, total, rows, status);
}

// Puts the area whose last slot is d back on the screen, releasing it or
// not. In far memory d walks down to the area's first slot.
void PutBack(int16_t& d, bool release) {
    SaveStatus = kDone;
    if (d < 1 || d > kSavedAreaSlots || SavedAreas[d].free != 0) {
        // Nothing is kept there: a caller's index that names no area.
        SaveStatus = kNothingToRestore;
        return;
    }
    if (SavedAreas[d].expanded == 0) {
        for (;;) {
            SavedArea& slot = SavedAreas[d];
            if (slot.image != nullptr) {
                dospc::putimage(slot.rect.left, slot.rect.top, slot.image, RestoreOp);
            }
            if (release) {
                dospc::farfree(slot.image);
                slot.image = nullptr;
                slot.free = 1;
            }
            if (slot.link == 0) return;
            --d;
            if (d < 1) {
                SaveStatus = kNothingToRestore;
                return;
            }
        }
    }

    SavedArea& slot = SavedAreas[d];
    const int16_t rows_minus_1 = slot.link;
    const int32_t pages = static_cast<int8_t>(slot.pages);
    const int32_t groups = CeilDiv(pages, 4);
    Rect strip = slot.rect;
    for (int32_t group = 1; group <= groups; ++group) {
        const int32_t last = group == groups ? (pages - 1) % 4 : 3;
        for (int32_t p = 0; p <= last; ++p) {
            MapEMSPage(static_cast<uint8_t>(p), static_cast<uint16_t>((group - 1) * 4 + p),
                       slot.handle);
            if (EMSFailed()) {
                FreeEMSPages(slot.handle);
                SaveStatus = kNoMemory;
                return;
            }
        }
        strip.bottom = Narrow(std::min<int32_t>(strip.top + rows_minus_1, slot.rect.bottom));
        dospc::putimage(strip.left, strip.top, dospc::MK_FP(EMSFrame, 0), RestoreOp);
        if (strip.bottom >= slot.rect.bottom) break;
        strip.top = Narrow(strip.bottom + 1);
    }
    if (release) {
        FreeEMSPages(slot.handle);
        slot.free = 1;
        slot.expanded = 0;
    }
}

// Gives up, without putting anything back, the strips a far-memory save
// stored in the slots from depth on before it failed part-way, so the stack
// is as it was before that save.
void DropStripsFrom(int16_t depth) {
    for (int16_t slot = depth; slot < SaveDepth && slot <= kSavedAreaSlots; ++slot) {
        if (slot < 1 || SavedAreas[slot].free != 0) continue;
        dospc::farfree(SavedAreas[slot].image);
        SavedAreas[slot].image = nullptr;
        SavedAreas[slot].free = 1;
    }
    SaveDepth = depth;
}

}  // namespace

int32_t CeilDiv(int32_t a, int32_t b) {
    const int32_t quotient = a / b;
    return a % b > 0 ? quotient + 1 : quotient;
}

bool AnyAreaInExpandedMemory() {
    for (int16_t slot = 1; slot < SaveDepth && slot <= kSavedAreaSlots; ++slot) {
        if (SavedAreas[slot].free == 0 && SavedAreas[slot].expanded != 0) return true;
    }
    return false;
}

void ClearSavedAreas() {
    for (int16_t slot = 1; slot <= kSavedAreaSlots; ++slot) {
        SavedAreas[slot].free = 1;
        SavedAreas[slot].expanded = 0;
    }
    SaveDepth = 1;
}

void SaveArea(const Rect* r, int16_t* status) {
    if (SaveDepth >= kSavedAreaSlots) {
        *status = kStackLimit;
        return;
    }
    HideMouse();
    Store(r, status);
    ShowMouse();
    if (*status == kDone) ++SaveDepth;
}

void SaveAreaWithShadow(const Rect* r) {
    Rect with_shadow = *r;
    with_shadow.right = Narrow(with_shadow.right + ShadowDX);
    with_shadow.bottom = Narrow(with_shadow.bottom + ShadowDY);
    int16_t status = 0;
    SaveArea(&with_shadow, &status);
}

void RestoreArea(int16_t* status) {
    if (SaveDepth <= 1) {
        *status = kStackLimit;
        return;
    }
    --SaveDepth;
    HideMouse();
    dospc::setwritemode(RestoreOp);
    PutBack(SaveDepth, true);
    ShowMouse();
}

void RestoreAreaCopy(int16_t* status) {
    SaveColour();
    const int16_t op = RestoreOp;
    RestoreOp = dospc::COPY_PUT;
    RestoreArea(status);
    RestoreOp = op;
    RestoreColour();
}

void RestoreAll() {
    SaveColour();
    while (SaveDepth > 1) RestoreArea(&SaveStatus);
    RestoreColour();
}

void RestoreToDepth(int16_t depth) {
    while (SaveDepth > depth) RestoreArea(&SaveStatus);
}

void RestoreToLevel(const int16_t* level, int16_t* status) {
    *status = kDone;
    if (*level <= 0) {
        *status = kNothingToRestore;
        return;
    }
    RestoreToDepth(*level);
    *status = SaveStatus;
}

void RedrawArea(int16_t index, int16_t* status) {
    if (SaveDepth <= 1) {
        *status = kStackLimit;
        return;
    }
    *status = kDone;
    HideMouse();
    int16_t d = index;
    PutBack(d, false);
    ShowMouse();
}

void InvertRect(const Rect* r) {
    if (r->right == r->left || r->top == r->bottom) return;
    RestoreOp = dospc::XOR_PUT;
    const int16_t depth = SaveDepth;
    SaveArea(r, &SaveStatus);
    // Without a whole copy there is nothing to XOR back, and a restore would
    // take another pop-up's area off the stack.
    if (SaveStatus == kDone) {
        dospc::setcolor(15);
        dospc::setwritemode(dospc::COPY_PUT);
        FillRect(r);
        RestoreArea(&SaveStatus);
    } else {
        DropStripsFrom(depth);
    }
    RestoreOp = dospc::COPY_PUT;
}

void InvertInset(const Rect* r) {
    const Rect inset{Narrow(r->left + 4), Narrow(r->top + 3), Narrow(r->right - 4),
                     Narrow(r->bottom - 3)};
    InvertRect(&inset);
}

}  // namespace toolkit
