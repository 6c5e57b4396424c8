// Driver and font registration, detection and the graphics mode itself.
#include "dospc/graphics/private/painter.h"
#include "dospc/graphics/private/state.h"

namespace dospc {

// Turns a requested driver and mode into the screen limits in the shared graphics state, and
// switches graphics on and off. A program calls registerbgidriver first, then initgraph, which
// runs its checks in turn and touches the drawing state only once they have passed. Failures are
// left in state.last_result, which graphresult hands over and clears. The machine side picks the
// adapter and installs the hooks, and both survive ResetGraphics.
const BgiDriver EGAVGA_driver{"EGAVGA"};
const BgiFont triplex_font{"TRIP", TRIPLEX_FONT};
const BgiFont small_font{"LITT", SMALL_FONT};
const BgiFont gothic_font{"GOTH", GOTHIC_FONT};
const BgiFont sansserif_font{"SANS", SANS_SERIF_FONT};

using gfx::state;

namespace {

constexpr int kEgaLo = 0;
constexpr int kEgaHi = 1;
constexpr int kEgaMonoHi = 3;
constexpr int kCgaHi = 4;
constexpr int kIbm8514Hi = 1;
constexpr int kHighestDriver = PC3270;

// Limits are the highest valid values, not sizes: max_x 639 means 640 columns, max_colour 15 means
// 16 colours.
struct ModeGeometry {
    int max_x = 0;
    int max_y = 0;
    int max_colour = 0;
};

// The modes the linked-in EGA/VGA driver provides; false for any other pair.
bool EgaVgaMode(int driver, int mode, ModeGeometry* geometry) {
    // The geometry is written only for a pair that exists, so a false result leaves the caller's
    // struct as it was.
    switch (driver) {
        case VGA:
            if (mode == VGALO)
                *geometry = {639, 199, 15};
            else if (mode == VGAMED)
                *geometry = {639, 349, 15};
            else if (mode == VGAHI)
                *geometry = {639, 479, 15};
            else
                return false;
            return true;
        case EGA:
            if (mode == kEgaLo)
                *geometry = {639, 199, 15};
            else if (mode == kEgaHi)
                *geometry = {639, 349, 15};
            else
                return false;
            return true;
        case EGA64:
            if (mode == kEgaLo)
                *geometry = {639, 199, 15};
            else if (mode == kEgaHi)
                *geometry = {639, 349, 3};
            else
                return false;
            return true;
        case EGAMONO:
            if (mode != kEgaMonoHi) return false;
            *geometry = {639, 349, 1};
            return true;
        default:
            return false;
    }
}

// Kept apart from the mode table so that initgraph can tell a driver it cannot load
// (grFileNotFound) from a bad mode of one it can (grInvalidMode).
bool ServedByEgaVgaDriver(int driver) {
    return driver == VGA || driver == EGA || driver == EGA64 || driver == EGAMONO;
}

int HighestMode(int driver) {
    switch (driver) {
        case VGA:
            return VGAHI;
        case EGA:
        case EGA64:
            return kEgaHi;
        case EGAMONO:
            return kEgaMonoHi;
        case CGA:
            return kCgaHi;
        case IBM8514:
            return kIbm8514Hi;
        default:
            return 0;
    }
}

// Whether an adapter can show what a driver drives: a VGA also runs the EGA
// and CGA drivers, an EGA the CGA one, and an 8514 sits beside a VGA.
bool AdapterRuns(int adapter, int driver) {
    // This test lets an adapter with no case below run its own driver. The relation is one-way: a
    // VGA adapter accepts EGA, an EGA adapter refuses VGA.
    if (adapter == driver) return true;
    switch (adapter) {
        case IBM8514:
        case VGA:
            return driver == VGA || driver == EGA || driver == EGA64 || driver == MCGA ||
                   driver == CGA;
        case EGA:
            return driver == EGA64 || driver == CGA;
        case EGA64:
            return driver == CGA;
        default:
            return false;
    }
}

// The error also replaces the caller's driver number, so that variable must be set again before
// another initgraph. The mode variable is left alone.
int Fail(int* driver, int result) {
    state.last_result = result;
    *driver = result;
    return result;
}

}  // namespace

int registerbgidriver(const BgiDriver* driver) {
    // Compared by address: a copy with the same name is refused.
    if (driver != &EGAVGA_driver) {
        state.last_result = grInvalidDriver;
        return grInvalidDriver;
    }
    state.driver_registered = true;
    return VGA;
}

int registerbgifont(const BgiFont* font) {
    for (const BgiFont* known : {&triplex_font, &small_font, &gothic_font, &sansserif_font}) {
        if (font == known) {
            // Only the four known fonts reach this index, so it stays inside the array, which ends
            // at GOTHIC_FONT.
            state.font_registered[font->font] = true;
            return font->font;
        }
    }
    state.last_result = grInvalidFont;
    return grInvalidFont;
}

bool FontRegistered(int font) {
    // The built-in font needs no registration and has no flag set for it, so it must be answered
    // before the array is read.
    if (font == DEFAULT_FONT) return true;
    if (font < 0 || font >= static_cast<int>(state.font_registered.size())) return false;
    return state.font_registered[font];
}

void SetInstalledAdapter(int driver) {
    state.installed_adapter = driver;
}

void detectgraph(int* driver, int* mode) {
    *driver = state.installed_adapter;
    *mode = HighestMode(state.installed_adapter);
}

void initgraph(int* driver, int* mode, const char* /*path: drivers are linked in*/) {
    int chosen = *driver;
    int chosen_mode = *mode;
    // Must precede the range check, because DETECT itself lies below CGA. The caller's mode is
    // ignored here: a VGA adapter gives VGA with VGAHI.
    if (chosen == DETECT) {
        // Detection never picks the 8514: its driver is asked for by name.
        chosen = state.installed_adapter == IBM8514 ? VGA : state.installed_adapter;
        chosen_mode = HighestMode(chosen);
    }
    if (chosen < CGA || chosen > kHighestDriver) {
        Fail(driver, grInvalidDriver);
        return;
    }
    // The order of the checks decides the error. With an EGA adapter, asking for VGA stops here
    // with grNotDetected, while CGA passes and then fails as grFileNotFound.
    if (!AdapterRuns(state.installed_adapter, chosen)) {
        Fail(driver, grNotDetected);
        return;
    }
    if (!ServedByEgaVgaDriver(chosen) || !state.driver_registered) {
        Fail(driver, grFileNotFound);
        return;
    }
    ModeGeometry geometry;
    // Last check before the state changes: a failed call leaves a mode that is already open
    // active, with its picture and limits.
    if (!EgaVgaMode(chosen, chosen_mode, &geometry)) {
        Fail(driver, grInvalidMode);
        return;
    }

    state.driver = chosen;
    state.mode = chosen_mode;
    state.max_x = geometry.max_x;
    state.max_y = geometry.max_y;
    state.max_colour = geometry.max_colour;
    gfx::ResetDrawingState();
    gfx::ReadyScreenMemory();
    // Set before on_open runs, so the hook sees GraphicsActive() true and the new limits in place.
    state.active = true;
    state.last_result = grOk;
    *driver = chosen;
    *mode = chosen_mode;
    if (state.on_open != nullptr) state.on_open();
}

void closegraph() {
    // A repeated close does nothing, so on_close is not called a second time.
    if (!state.active) return;
    // Runs while the mode still counts as active, so the hook can query it.
    if (state.on_close != nullptr) state.on_close();
    // The screen memory keeps the picture: a screenshot may still be taken.
    state.active = false;
}

bool GraphicsActive() {
    return state.active;
}

void SetGraphResult(int result) {
    state.last_result = result;
}

int graphresult() {
    // Reading clears the result: after a failed initgraph the first call returns the error and the
    // next grOk. Keep the value if it is needed twice, for instance to test it and then pass it to
    // grapherrormsg.
    const int result = state.last_result;
    state.last_result = grOk;
    return result;
}

const char* grapherrormsg(int code) {
    switch (code) {
        case grOk:
            return "No error";
        case grNoInitGraph:
            return "Graphics not initialised (use initgraph)";
        case grNotDetected:
            return "Graphics hardware not detected";
        case grFileNotFound:
            return "Device driver file not found";
        case grInvalidDriver:
            return "Invalid device driver file";
        case grNoLoadMem:
            return "Not enough memory to load driver";
        case grNoScanMem:
            return "Out of memory in scan fill";
        case grNoFloodMem:
            return "Out of memory in flood fill";
        case grFontNotFound:
            return "Font file not found";
        case grNoFontMem:
            return "Not enough memory to load font";
        case grInvalidMode:
            return "Invalid graphics mode for selected driver";
        case grError:
            return "Graphics error";
        case grIOerror:
            return "Graphics I/O error";
        case grInvalidFont:
            return "Invalid font file";
        case grInvalidFontNum:
            return "Invalid font number";
        case grInvalidVersion:
            return "Invalid file version number";
        default:
            return "Unknown graphics error";
    }
}

void SetGraphicsModeHooks(GraphicsModeHook on_open, GraphicsModeHook on_close) {
    // Both hooks are replaced together, and nullptr turns one off. A mode that is already open
    // does not trigger on_open.
    state.on_open = on_open;
    state.on_close = on_close;
}

void SetScreenDrawnHook(ScreenDrawnHook hook) {
    // ScreenChanged calls this after raising the generation, so the hook already sees the new
    // count.
    state.on_drawn = hook;
}

void ResetGraphics() {
    // The generation keeps rising so that a watcher sees the reset.
    state.active = false;
    // These values repeat the initialisers in GraphicsState; change both together. The hooks are
    // not called from here, even if a mode was open.
    state.driver = VGA;
    state.mode = VGAHI;
    state.max_x = kScreenWidth - 1;
    state.max_y = kScreenHeight - 1;
    state.max_colour = 15;
    state.last_result = grOk;
    state.font_registered.fill(false);
    // The driver has to be registered again after a reset, or initgraph ends in grFileNotFound.
    state.driver_registered = false;
    gfx::ResetDrawingState();
}

}  // namespace dospc
