// libFuzzer target: random sequences of saves, drawings, restores, redraws
// and inversions on the stack of saved screen areas, in expanded memory and
// in far memory, with far allocations failing now and then. A model of the
// stack predicts every status value; drawings stay inside the newest saved
// area, so every restore must bring the whole screen back to what it was
// when that area was saved. A last round with odd rectangles (inverted,
// off the screen) checks only that nothing breaks and that everything is
// given back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dospc/dos/dos.h"
#include "dospc/graphics/graphics.h"
#include "fuzz/fuzz_support.h"
#include "toolkit/core/areas.h"
#include "toolkit/core/draw.h"
#include "toolkit/core/graphics.h"
#include "toolkit/ems/ems.h"
#include "toolkit/mouse/mouse.h"

namespace {

using fuzz_support::Bytes;
using fuzz_support::Check;
using toolkit::Rect;

constexpr int kWidth = dospc::kScreenWidth;
constexpr int kHeight = dospc::kScreenHeight;
constexpr int32_t kStripLimit = 65536;
constexpr int kSlots = 60;

using Screen = std::vector<uint8_t>;

// Whole-screen copies come from a pool: a fresh allocation of this size
// for every step would cost more than the steps themselves.
std::vector<Screen> pool;

Screen Actual() {
    Screen screen;
    if (pool.empty()) {
        screen.resize(kWidth * kHeight);
    } else {
        screen = std::move(pool.back());
        pool.pop_back();
    }
    std::memcpy(screen.data(), dospc::ScreenPixels(), screen.size());
    return screen;
}

void GiveBack(Screen screen) {
    if (screen.size() == size_t{kWidth} * kHeight) pool.push_back(std::move(screen));
}

void ExpectScreen(const Screen& expected, const char* when) {
    const uint8_t* found = dospc::ScreenPixels();
    if (std::memcmp(found, expected.data(), expected.size()) == 0) return;
    int left = kWidth, top = kHeight, right = -1, bottom = -1;
    long count = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (found[y * kWidth + x] == expected[y * kWidth + x]) continue;
            ++count;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    std::fprintf(stderr, "%ld pixels differ within (%d, %d) to (%d, %d)\n", count, left, top, right,
                 bottom);
    fuzz_support::Fail(when, found[top * kWidth + left], expected[top * kWidth + left]);
}

struct Area {
    Screen before;   // the whole screen when the area was saved
    Rect rect;       // the rows actually kept
    int first_slot;  // SaveDepth goes back to it
    int ems_pages;   // 0 in far memory
};

struct Model {
    bool expanded = false;
    int depth = 1;
    int free_pages = 0;
    unsigned long far_calls_until_failure = 0;  // as armed in the far heap
    std::vector<Area> areas;
};

int32_t CeilDiv(int32_t a, int32_t b) {
    return a / b + (a % b > 0 ? 1 : 0);
}

int32_t RowBytes(const Rect& r) {
    return 4 * ((r.right - r.left + 1 + 7) / 8) + 6;
}

bool FarAllocationFails(Model* model) {
    if (model->far_calls_until_failure == 0) return false;
    return --model->far_calls_until_failure == 0;
}

// What SaveArea must answer for a rectangle on the screen with left <= right
// and top <= bottom, and the area it leaves on the stack.
int16_t PredictSave(Model* model, const Rect& r) {
    if (model->depth >= kSlots) return toolkit::kStackLimit;
    const int32_t rowsize = RowBytes(r);
    const int32_t total = (r.bottom - r.top + 1) * rowsize;
    const int32_t rows = kStripLimit / rowsize;
    Area area{Actual(), r, model->depth, 0};
    // Expanded memory takes what it has room for; the rest goes to far memory.
    if (model->expanded && rows >= 2) {
        const int32_t pages = CeilDiv((r.bottom - r.top) * 4, rows - 1);
        if (pages > 0 && pages <= model->free_pages) {
            model->free_pages -= pages;
            area.ems_pages = pages;
            model->areas.push_back(std::move(area));
            ++model->depth;
            return toolkit::kDone;
        }
    }
    Rect strip = r;
    int slot = model->depth;
    for (;;) {
        if (total > kStripLimit)
            strip.bottom = static_cast<int16_t>(std::min<int32_t>(strip.top + rows - 1, r.bottom));
        if (FarAllocationFails(model)) {
            // The strips kept so far stay on the stack as an area of their own.
            if (slot > area.first_slot) {
                area.rect.bottom = static_cast<int16_t>(strip.top - 1);
                model->areas.push_back(std::move(area));
            }
            model->depth = slot;
            return toolkit::kNoMemory;
        }
        if (strip.bottom >= r.bottom) {
            model->areas.push_back(std::move(area));
            model->depth = slot + 1;
            return toolkit::kDone;
        }
        strip.top = static_cast<int16_t>(strip.bottom + 1);
        ++slot;
        if (slot > kSlots) {
            area.rect.bottom = static_cast<int16_t>(strip.top - 1);
            model->areas.push_back(std::move(area));
            model->depth = slot;
            return toolkit::kSlotBusy;
        }
    }
}

// Pops the newest area of the model; the screen must be as it was saved.
Screen PopArea(Model* model) {
    Area area = std::move(model->areas.back());
    model->areas.pop_back();
    model->depth = area.first_slot;
    model->free_pages += area.ems_pages;
    return std::move(area.before);
}

// Where drawing may happen: inside the newest area, or anywhere when none.
Rect Canvas(const Model& model) {
    if (model.areas.empty()) return Rect{0, 0, kWidth - 1, kHeight - 1};
    return model.areas.back().rect;
}

Rect Inside(Bytes* in, const Rect& outer) {
    Rect r;
    const int width = outer.right - outer.left + 1;
    const int height = outer.bottom - outer.top + 1;
    r.left = static_cast<int16_t>(outer.left + in->Below(width));
    r.right = static_cast<int16_t>(r.left + in->Below(outer.right - r.left + 1));
    r.top = static_cast<int16_t>(outer.top + in->Below(height));
    r.bottom = static_cast<int16_t>(r.top + in->Below(outer.bottom - r.top + 1));
    return r;
}

Rect SomeRect(Bytes* in) {
    switch (in->U8() % 4) {
        case 0:
            return Rect{0, 0, kWidth - 1, kHeight - 1};
        case 1: {  // full width, many rows: several strips in far memory
            const int16_t top = static_cast<int16_t>(in->Below(kHeight));
            return Rect{0, top, kWidth - 1, static_cast<int16_t>(top + in->Below(kHeight - top))};
        }
        default:
            return Inside(in, Rect{0, 0, kWidth - 1, kHeight - 1});
    }
}

void Save(Model* model, Bytes* in) {
    const Rect r = SomeRect(in);
    Screen before = Actual();
    const int16_t expected = PredictSave(model, r);
    int16_t status = 7;
    toolkit::SaveArea(&r, &status);
    Check(status == expected, "save status", status, expected);
    Check(toolkit::SaveDepth == model->depth, "depth after a save", toolkit::SaveDepth,
          model->depth);
    ExpectScreen(before, "a save changed the screen (pixel)");
    GiveBack(std::move(before));
}

void Restore(Model* model) {
    int16_t status = 7;
    if (model->areas.empty()) {
        Screen before = Actual();
        toolkit::RestoreArea(&status);
        Check(status == toolkit::kStackLimit, "restore with nothing saved", status, -10);
        ExpectScreen(before, "a refused restore drew (pixel)");
        GiveBack(std::move(before));
        return;
    }
    Screen expected = PopArea(model);
    toolkit::RestoreArea(&status);
    Check(status == 7, "a restore that runs leaves the caller's status alone", status, 7);
    Check(toolkit::SaveStatus == toolkit::kDone, "restore outcome", toolkit::SaveStatus, 0);
    Check(toolkit::SaveDepth == model->depth, "depth after a restore", toolkit::SaveDepth,
          model->depth);
    ExpectScreen(expected, "restored screen differs (pixel)");
    GiveBack(std::move(expected));
}

void Draw(Model* model, Bytes* in) {
    const Rect r = Inside(in, Canvas(*model));
    Screen expected = Actual();
    const int colour = in->U8() % 16;
    if (std::getenv("FUZZ_TRACE") != nullptr) {
        std::fprintf(stderr, "  fill (%d, %d) to (%d, %d) in %d\n", r.left, r.top, r.right,
                     r.bottom, colour);
    }
    for (int y = r.top; y <= r.bottom; ++y) {
        std::memset(&expected[y * kWidth + r.left], colour, r.right - r.left + 1);
    }
    // An inversion leaves lines in XOR mode; the outline of the fill is a line.
    dospc::setwritemode(dospc::COPY_PUT);
    dospc::setcolor(colour);
    toolkit::FillRect(&r);
    ExpectScreen(expected, "a filled rectangle (pixel)");
    GiveBack(std::move(expected));
}

void Invert(Model* model, Bytes* in) {
    const Rect r = Inside(in, Canvas(*model));
    Screen expected = Actual();
    const size_t areas = model->areas.size();
    const int depth = model->depth;
    const int16_t save = (r.right == r.left || r.top == r.bottom) ? 1 : PredictSave(model, r);
    if (save == toolkit::kDone) {
        GiveBack(PopArea(model));
        for (int y = r.top; y <= r.bottom; ++y) {
            for (int x = r.left; x <= r.right; ++x) expected[y * kWidth + x] ^= 15;
        }
    } else {
        // The strips a failed save kept are given up, so the stack stays paired.
        while (model->areas.size() > areas) GiveBack(PopArea(model));
        model->depth = depth;
    }
    toolkit::InvertRect(&r);
    if (save != 1)
        Check(toolkit::SaveStatus == save, "status of an inversion", toolkit::SaveStatus, save);
    Check(toolkit::RestoreOp == dospc::COPY_PUT, "restore operation after an inversion");
    Check(toolkit::SaveDepth == model->depth, "depth after an inversion", toolkit::SaveDepth,
          model->depth);
    Check(model->areas.size() == areas, "an inversion changed the stack of areas");
    ExpectScreen(expected, "inverted rectangle (pixel)");
    GiveBack(std::move(expected));
}

void Redraw(Model* model, Bytes* in) {
    int16_t status = 7;
    if (model->areas.empty()) {
        Screen before = Actual();
        toolkit::RedrawArea(static_cast<int16_t>(in->U8() % 70 - 5), &status);
        Check(status == toolkit::kStackLimit, "redraw with nothing saved", status, -10);
        ExpectScreen(before, "a refused redraw drew (pixel)");
        GiveBack(std::move(before));
        return;
    }
    const Area& top = model->areas.back();
    Screen expected = Actual();
    for (int y = top.rect.top; y <= top.rect.bottom; ++y) {
        std::memcpy(&expected[y * kWidth + top.rect.left], &top.before[y * kWidth + top.rect.left],
                    top.rect.right - top.rect.left + 1);
    }
    toolkit::RedrawArea(static_cast<int16_t>(model->depth - 1), &status);
    Check(status == toolkit::kDone, "redraw status", status, 0);
    Check(toolkit::SaveDepth == model->depth, "a redraw changed the depth", toolkit::SaveDepth,
          model->depth);
    ExpectScreen(expected, "redrawn area (pixel)");
    GiveBack(std::move(expected));
}

void RestoreToLevel(Model* model, Bytes* in) {
    const int16_t level = static_cast<int16_t>(in->U8() % 68 - 3);
    int16_t status = 7;
    if (level <= 0) {
        Screen before = Actual();
        toolkit::RestoreToLevel(&level, &status);
        Check(status == toolkit::kNothingToRestore, "level of 0 or less", status, -2);
        ExpectScreen(before, "a refused level drew (pixel)");
        GiveBack(std::move(before));
        return;
    }
    Screen expected = Actual();
    // With nothing to put back, the answer is whatever the last save or
    // restore left in the shared status word.
    const int16_t answer = model->depth > level ? toolkit::kDone : toolkit::SaveStatus;
    while (model->depth > level) {
        GiveBack(std::move(expected));
        expected = PopArea(model);
    }
    toolkit::RestoreToLevel(&level, &status);
    Check(status == answer, "restore to a level", status, answer);
    Check(toolkit::SaveDepth == model->depth, "depth after restoring to a level",
          toolkit::SaveDepth, model->depth);
    ExpectScreen(expected, "screen after restoring to a level (pixel)");
    GiveBack(std::move(expected));
}

uint16_t OpenHandles() {
    uint16_t n = 0;
    toolkit::GetEMSHandleCount(&n);
    return n;
}

// Everything given back: slots free, handles closed, far blocks released.
void GiveAllBack() {
    toolkit::RestoreAll();
    Check(toolkit::SaveDepth == 1, "depth after giving everything back", toolkit::SaveDepth, 1);
    for (int slot = 1; slot <= kSlots; ++slot) {
        Check(toolkit::SavedAreas[slot].free == 1, "slot still in use", slot);
    }
    Check(OpenHandles() == toolkit::EMSHandlesAtStart, "expanded-memory handles left open",
          OpenHandles(), toolkit::EMSHandlesAtStart);
}

// Rectangles no widget makes: inverted, partly or wholly off the screen.
Rect OddRect(Bytes* in) {
    auto coordinate = [in] { return static_cast<int16_t>(in->U16() % 1400 - 700); };
    return Rect{coordinate(), coordinate(), coordinate(), coordinate()};
}

void OddRound(Bytes* in) {
    for (int step = 0; step < 12 && !in->Empty(); ++step) {
        const Rect r = OddRect(in);
        int16_t status = 0;
        switch (in->U8() % 4) {
            case 0:
                toolkit::SaveArea(&r, &status);
                break;
            case 1:
                toolkit::RestoreArea(&status);
                break;
            case 2:
                toolkit::InvertRect(&r);
                break;
            default:
                toolkit::SaveAreaWithShadow(&r);
                break;
        }
        Check(toolkit::MouseShowCount == 1, "show count after an odd rectangle",
              toolkit::MouseShowCount, 1);
    }
    GiveAllBack();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        fuzz_support::PowerOnHeadless(4096);
        {
            // No colour file of the caller's folder.
            const fuzz_support::InFolder scratch(fuzz_support::ScratchFolder("areas-fuzz"));
            toolkit::GM_open();
        }
        Check(toolkit::UseEMS == 1, "expanded memory found");
        int16_t status = 0;
        int16_t buttons = 0;
        toolkit::ResetMouse(&status, &buttons);
        toolkit::ShowMouse();
        // A scribbled background, so that a strip put back in the wrong place shows.
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) dospc::putpixel(x, y, (x / 3 + y * 5 + x * y) % 16);
        }
        return true;
    }();
    (void)ready;

    Bytes in{data, size};
    Model model;
    model.expanded = (in.U8() & 1) != 0;
    toolkit::UseEMS = model.expanded ? 1 : 0;
    uint16_t total_pages = 0;
    uint16_t free_pages = 0;
    toolkit::GetPageCounts(&total_pages, &free_pages);
    model.free_pages = free_pages;
    dospc::FarHeapNoFailures();

    // FUZZ_TRACE=1 prints each step, for reading a crash input.
    static const bool trace = std::getenv("FUZZ_TRACE") != nullptr;
    for (int step = 0; step < 200 && !in.Empty(); ++step) {
        const uint8_t op = in.U8();
        if (op == 0xFF) break;  // on to the odd rectangles
        if (trace) {
            std::fprintf(stderr, "step %d: op %d, depth %d, %zu areas\n", step, op % 8, model.depth,
                         model.areas.size());
        }
        switch (op % 8) {
            case 0:
            case 1:
                Save(&model, &in);
                break;
            case 2:
                Restore(&model);
                break;
            case 3:
                Draw(&model, &in);
                break;
            case 4:
                Invert(&model, &in);
                break;
            case 5:
                Redraw(&model, &in);
                break;
            case 6:
                RestoreToLevel(&model, &in);
                break;
            default:
                if (!model.expanded) {
                    model.far_calls_until_failure = 1 + in.U8() % 4;
                    dospc::FarHeapFailOnCall(model.far_calls_until_failure);
                }
                break;
        }
        Check(toolkit::MouseShowCount == 1, "show count after a step", toolkit::MouseShowCount, 1);
    }
    dospc::FarHeapNoFailures();
    // Whatever is still open goes back in one sweep, down to the screen the
    // oldest open area found.
    const bool open = !model.areas.empty();
    Screen oldest;
    while (!model.areas.empty()) {
        GiveBack(std::move(oldest));
        oldest = PopArea(&model);
    }
    GiveAllBack();
    if (open) ExpectScreen(oldest, "screen after giving everything back (pixel)");
    GiveBack(std::move(oldest));

    OddRound(&in);
    return 0;
}
