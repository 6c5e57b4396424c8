/*
 * Switches graphics mode on and off and sets the toolkit's shared state to match the mode. GM_open
 * and GM_reopen both end in ResetToolkitState, which measures the screen and font, loads the
 * colours and clears the input, caret and saved-area state, so it has to run with graphics on.
 * LoadColourScheme lays a built-in table into ColourScheme and then the colour file over it.
 * GM_close goes the other way: saved areas first, then the mouse, then the mode itself.
 */
#include "toolkit/core/graphics.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dospc/dos/dos.h"
#include "dospc/graphics/graphics.h"
#include "dospc/memory/memory.h"
#include "files/file_handle.h"
#include "toolkit/core/areas.h"
#include "toolkit/core/draw.h"
#include "toolkit/core/input.h"
#include "toolkit/ems/ems.h"
#include "toolkit/mouse/mouse.h"
#include "toolkit/shared/input.h"
#include "toolkit/shared/narrow.h"
#include "toolkit/shared/status.h"

namespace toolkit {
namespace {

// Roles not in this table keep the value the scheme had; that is
// ShadowColour for 2 and 4 colours, which have no default for it.
constexpr ColourSchemeRecord kFourColourScheme{
    .SpareColour1 = 3,
    .SpareColour2 = 5,
    .SpareColour3 = 15,
    .SpareColour4 = 15,
    .SpareColour5 = 0,
    .SpareColour6 = 3,
    .FrameColour = 3,
    .WindowColour = 0,
    .TextColour = 5,
    .DesktopColour = 0,
    .TitleTextColour = 0,
    .TitleBarColour = 15,
    .TitleGlyphColour = 0,
    .DragMarkColour = 3,
    .TextInsetX = 10,
    .TextInsetY = 4,
    .SpareMetric1 = 5,
    .SpareMetric2 = 3,
    .FrameWidth = 1,
    .BoxColour = 5,
    .BoxOffColour = 0,
    .PanelTextColour = 5,
    .FieldColour = 0,
    .SpareColour7 = 15,
    .SpareColour8 = 3,
    .SpareColour9 = 5,
    .HotKeyColour = 3,
    .SpareColour10 = 0,
    .SpareColour11 = 5,
    .SpareColour12 = 15,
    .SpareColour13 = 3,
    .SpareColour14 = 5,
    .SpareColour15 = 3,
    .HeadingColour = 5,
    .SpareColour16 = 0,
    .ShadowColour = 0,
};

// HotKeyColour equals WindowColour here, so a letter drawn in it would vanish into the window;
// DrawHotText hatches the letter instead when ColourCount is 2.
constexpr ColourSchemeRecord kTwoColourScheme{
    .SpareColour1 = 0,
    .SpareColour2 = 0,
    .SpareColour3 = 15,
    .SpareColour4 = 15,
    .SpareColour5 = 0,
    .SpareColour6 = 15,
    .FrameColour = 15,
    .WindowColour = 0,
    .TextColour = 15,
    .DesktopColour = 0,
    .TitleTextColour = 0,
    .TitleBarColour = 15,
    .TitleGlyphColour = 0,
    .DragMarkColour = 0,
    .TextInsetX = 10,
    .TextInsetY = 4,
    .SpareMetric1 = 5,
    .SpareMetric2 = 3,
    .FrameWidth = 1,
    .BoxColour = 15,
    .BoxOffColour = 0,
    .PanelTextColour = 15,
    .FieldColour = 0,
    .SpareColour7 = 15,
    .SpareColour8 = 15,
    .SpareColour9 = 15,
    .HotKeyColour = 0,
    .SpareColour10 = 0,
    .SpareColour11 = 15,
    .SpareColour12 = 15,
    .SpareColour13 = 15,
    .SpareColour14 = 15,
    .SpareColour15 = 15,
    .HeadingColour = 15,
    .SpareColour16 = 0,
    .ShadowColour = 0,
};

// The empty braces take every value from the default member initialisers of ColourSchemeRecord.
constexpr ColourSchemeRecord kSixteenColourScheme{};

// The role each word of a "gmcolors.cfg" record goes to, in file order;
// the first word has none.
using Role = int16_t ColourSchemeRecord::*;
// Position is meaning: moving an entry changes which word of the file sets it. DesktopColour
// appears twice, and the later word stands. Roles missing from the list, such as BoxColour,
// FieldColour and the text insets, cannot be set by the file.
constexpr std::array<Role, kSchemeRecordWords> kRecordRoles = {
    nullptr,
    &ColourSchemeRecord::DesktopColour,
    &ColourSchemeRecord::TitleBarColour,
    &ColourSchemeRecord::PanelTextColour,
    &ColourSchemeRecord::BoxOffColour,
    &ColourSchemeRecord::SpareColour1,
    &ColourSchemeRecord::SpareColour2,
    &ColourSchemeRecord::SpareColour3,
    &ColourSchemeRecord::SpareColour4,
    &ColourSchemeRecord::SpareColour5,
    &ColourSchemeRecord::SpareColour6,
    &ColourSchemeRecord::FrameColour,
    &ColourSchemeRecord::WindowColour,
    &ColourSchemeRecord::TextColour,
    &ColourSchemeRecord::DesktopColour,
    &ColourSchemeRecord::TitleTextColour,
    &ColourSchemeRecord::SpareColour9,
    &ColourSchemeRecord::HotKeyColour,
    &ColourSchemeRecord::SpareColour10,
    &ColourSchemeRecord::SpareColour11,
    &ColourSchemeRecord::SpareColour12,
    &ColourSchemeRecord::SpareColour13,
    &ColourSchemeRecord::SpareColour14,
    &ColourSchemeRecord::SpareColour15,
    &ColourSchemeRecord::HeadingColour,
    &ColourSchemeRecord::SpareColour16,
    &ColourSchemeRecord::ShadowColour,
};

// The assignment replaces the whole record, so the old shadow colour is kept aside first. The file
// may still change it afterwards through the last word of a record.
void SetDefaults(const ColourSchemeRecord& defaults, bool with_shadow) {
    const int16_t shadow = ColourScheme.ShadowColour;
    ColourScheme = defaults;
    if (!with_shadow) ColourScheme.ShadowColour = shadow;
}

// A record cut short by the end of the file leaves the roles it does not
// reach whole at what they were.
void ReadRecord(std::FILE* file) {
    for (const Role role : kRecordRoles) {
        uint8_t bytes[2];
        // A word without a role is read all the same, to keep the following words in step with the
        // table. Asking for one item of two bytes means a lone last byte counts as nothing read.
        if (std::fread(bytes, 2, 1, file) != 1) continue;
        if (role != nullptr) {
            ColourScheme.*role = Narrow(bytes[0] | (bytes[1] << 8));
        }
    }
}

void OpenGraphicsMode() {
    GraphicsOpened = 1;
    // initgraph replaces DETECT with the driver it chose, which ResetToolkitState later compares
    // with CGA, so the request is set afresh for each opening.
    coreState.GraphDriver = dospc::DETECT;
    coreState.GraphMode = 0;
    dospc::initgraph(&coreState.GraphDriver, &coreState.GraphMode, "");
    if (dospc::graphresult() != dospc::grOk) {
        std::printf("\nCan't find .BGI driver file.");
        return;
    }
    dospc::setcolor(1);
    dospc::settextstyle(dospc::DEFAULT_FONT, dospc::HORIZ_DIR, 1);
}

// Everything GM_open does after graphics mode is on.
void ResetToolkitState() {
    ColourCount = Narrow(dospc::getmaxcolor() + 1);
    KeyHit = 0;
    GetScreenRect(&ScreenRect);
    dospc::setwritemode(dospc::COPY_PUT);
    ScreenCentreX = Narrow((ScreenRect.right - ScreenRect.left) / 2 + ScreenRect.left);
    ScreenCentreY = Narrow((ScreenRect.bottom - ScreenRect.top) / 2 + ScreenRect.top);

    // Has to come before the uses of WindowColour and DesktopColour below.
    LoadColourScheme(0);
    KeyHit = 0;
    CaretShown = 0;
    CaretX = 0;
    CaretY = 0;
    CaretTick = 0;
    CaretOn = 0;
    CaretVertical = 0;
    HatchDivisor = 3;
    CGAScreen = coreState.GraphDriver == dospc::CGA ? 1 : 0;
    MouseButtons = 0;
    // Replaces the HotKeyColour that LoadColourScheme has just put here. The caret is drawn by
    // XOR, so over the window colour it shows as 15: for window colour 7 this is 8, and 7 XOR 8 is
    // 15.
    CaretColour = Narrow(WindowColour ^ 15);

    // Measured in the font in force. GM_reopen does not set the font again when graphics is
    // already open, so these follow whatever the program last chose.
    CharWidth = Narrow(dospc::textwidth("X"));
    LineHeight = Narrow(dospc::textheight("H") + 3);

    RestoreOp = dospc::COPY_PUT;
    UsingMouse = 1;
    // Keys typed before this point are thrown away, so the first PollInput sees only new ones.
    KeyHit = 0;
    while (dospc::kbhit() != 0) dospc::getch();
    ClearSavedAreas();

    if (UseEMS == 1) {
        if (DetectEMS()) {
            InitEMS();
            UseEMS = EMSReady ? 1 : 0;
            // The baseline that GM_close and CloseGraphics compare the open handles with, so
            // handles counted here are not taken for the toolkit's own.
            EMSHandlesAtStart = EMSHandleCount;
        } else {
            UseEMS = 0;
        }
    }

    // Hooks must therefore be installed after GM_open or GM_reopen, not before.
    PrePollHook = nullptr;
    PostPollHook = nullptr;

    ClearScreen(DesktopColour);
}

}  // namespace

void GM_open() {
    OpenGraphicsMode();
    ResetToolkitState();
}

// The state is reset even when the mode is left alone, so the saved-area stack and the hooks are
// forgotten here too.
void GM_reopen() {
    if (GraphicsOpened == 0) OpenGraphicsMode();
    ResetToolkitState();
}

// Areas go back while graphics is still on, because restoring draws on the screen, and before
// CloseGraphics counts the handles for its warning. Far-memory areas older than the oldest one in
// expanded memory are left alone.
void GM_close() {
    if (EMSReady) {
        uint16_t open_handles = 0;
        GetEMSHandleCount(&open_handles);
        // Areas above the last one in expanded memory may be in far memory
        // (expanded memory had no room for them): those come back too.
        if (UseEMS == 1 && open_handles > EMSHandlesAtStart) {
            while (SaveDepth > 1 && AnyAreaInExpandedMemory()) RestoreArea(&SaveStatus);
        }
    }
    CloseMouse();
    CloseGraphics();
}

void CloseGraphics() {
    // Comes first so that the warning is printed on the text screen.
    dospc::closegraph();
    if (!EMSReady) return;
    uint16_t open_handles = 0;
    GetEMSHandleCount(&open_handles);
    const char* no_warning = std::getenv("NoEMSwarn");
    // Only the exact lower-case value "true" silences the warning.
    if ((no_warning != nullptr && std::strcmp(no_warning, "true") == 0) ||
        open_handles <= EMSHandlesAtStart) {
        return;
    }
    std::printf("\n***** WARNING  !!! *****");
    std::printf("\nYou have called CloseGraphics");
    std::printf("\nwith EMS handles pending.");
    std::printf("\nUse GM_close instead of CloseGraphics, CloseMouse.");
    std::printf("\nset NoEMSwarn=true to avoid this text.");
    std::printf("\nYou may need to re-boot.");
    dospc::sound(500);
    Delay(150);
    // Changes the pitch without a gap; the tone runs on until nosound.
    dospc::sound(100);
    Delay(200);
    dospc::nosound();
}

void CloseMouse() {
    HideMouse();
}

void LoadColourScheme(int16_t colours) {
    if (colours == 0) colours = Narrow(dospc::getmaxcolor() + 1);
    const files::FileHandle file(dospc::fopen(kColourSchemeFile, "rb"));
    int records = 0;
    switch (colours) {
        case 2:
            SetDefaults(kTwoColourScheme, false);
            records = 3;
            break;
        case 4:
            SetDefaults(kFourColourScheme, false);
            records = 2;
            break;
        case 16:
        case 256:
            SetDefaults(kSixteenColourScheme, true);
            records = 1;
            break;
        // Other colour counts keep the scheme as it was and read nothing from the file.
        default:
            break;
    }
    if (file != nullptr) {
        // Records are read in sequence, each over the last, rather than skipped. With 4 colours,
        // record 1 is applied and then record 2 replaces it; if the file ends early, the values
        // from the earlier record stay.
        for (int record = 0; record < records; ++record) ReadRecord(file.get());
    }
    CaretColour = HotKeyColour;
}

// Leaves colour as the current drawing colour.
void ClearScreen(int16_t colour) {
    Rect whole;
    GetScreenRect(&whole);
    dospc::setcolor(colour);
    HideMouse();
    FillRect(&whole);
    ShowMouse();
}

int32_t BiosTicks() {
    const uint16_t high = dospc::PeekWord(dospc::kBiosDataSegment, dospc::kTimerTicksOffset + 2);
    const uint16_t low = dospc::PeekWord(dospc::kBiosDataSegment, dospc::kTimerTicksOffset);
    // The high word is widened to unsigned before the shift, since a uint16_t would otherwise be
    // promoted to signed int. High 1 and low 2 give 65538.
    return static_cast<int32_t>((uint32_t{high} << 16) | low);
}

void Delay(int16_t ms) {
    // A negative value cast straight to unsigned would become an enormous wait.
    dospc::delay(ms < 1 ? 1u : static_cast<unsigned>(ms));
}

// Holds the caller up until the tone has ended.
void Beep(uint16_t frequency, uint16_t ms) {
    dospc::sound(frequency);
    dospc::delay(ms < 1 ? 1u : ms);
    dospc::nosound();
}

}  // namespace toolkit
