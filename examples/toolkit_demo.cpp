// Opens the graphics toolkit and shows its drawing vocabulary: bevelled
// frames, menu texts with their hot-key letters, a greyed item, an inverted
// highlight bar and a drop shadow, on the toolkit's own desktop.
//
//   toolkit_demo              waits for a key or a click, then closes
//   toolkit_demo OUTPUT.png   saves the screen and closes
#include <cstdio>
#include <string>

#include "dospc/dos/dos.h"
#include "dospc/graphics/graphics.h"
#include "dospc/machine/machine.h"
#include "toolkit/core/areas.h"
#include "toolkit/core/draw.h"
#include "toolkit/core/graphics.h"
#include "toolkit/core/input.h"
#include "toolkit/core/menukeys.h"
#include "toolkit/mouse/mouse.h"

namespace {

using namespace toolkit;

// Draws in colour 0 from the given point, placed by the text justification that main sets before
// the first drawing.
void Caption(int x, int y, const char* text) {
    dospc::setcolor(0);
    dospc::moveto(x, y);
    dospc::outtext(text);
}

// A menu box with five items: hot letters marked, one greyed, one highlighted.
void MenuBox() {
    // The menu's itemText slots are pointers into this array, so the texts must outlive the menu.
    // Each holds at most 15 characters and the closing zero.
    static char items[5][16] = {"Open file", "Save As", "Date-Time", "Print", "stand by"};
    Menu menu;
    menu.itemCount = 5;
    menu.x = 60;
    menu.y = 90;
    // Menu items count from 1 and the array from 0, so item 4 is items[3], "Print", the one
    // disabled here.
    for (int i = 1; i <= 5; ++i) {
        menu.itemText[i] = items[i - 1];
        menu.itemEnabled[i] = i == 4 ? 0 : 1;
    }
    // The bottom edge follows from five text lines, so another item needs a larger factor here as
    // well as a new itemCount.
    SetRect(&menu.box, menu.x, menu.y, 220,
            static_cast<int16_t>(menu.y + TextInsetY + 5 * LineHeight + 6));

    HideMouse();
    // The shadow goes first, then the fill, then the frame, so that each later step covers what
    // the earlier one left inside the box.
    DrawShadow(&menu.box);
    dospc::setcolor(WindowColour);
    FillRect(&menu.box);
    dospc::setcolor(FrameColour);
    FrameRect(&menu.box);
    for (int16_t i = 1; i <= menu.itemCount; ++i) {
        if (menu.itemEnabled[i] == 0) {
            DrawGreyedItem(&menu, i, WindowColour);
            continue;
        }
        dospc::moveto(menu.x + TextInsetX, menu.y + TextInsetY + i * LineHeight);
        DrawHotText(menu.itemText[i], HotKeyColour, TextColour);
    }
    ShowMouse();
    const int16_t highlighted = 2;
    Rect bar;
    // The bar inverts what is already on the screen, so the item texts must be drawn before it.
    HighlightItem(&highlighted, &menu, &bar);
    Caption(menu.x, menu.box.bottom + 22, "hot keys, greyed item,");
    Caption(menu.x, menu.box.bottom + 34, "inverted bar, shadow");
}

// Bevel gets the inner rectangle and reports the outer one, which places the caption 14 pixels
// below the frame whatever its width.
void Bevels() {
    struct Frame {
        Rect inner;
        int16_t width, light, dark;
        const char* caption;
    };
    const Frame frames[] = {
        {{300, 90, 400, 140}, 4, 15, 0, "raised, width 4"},
        {{450, 90, 570, 140}, 2, BevelShadeColour, BevelLightColour, "sunken, width 2"},
        {{300, 200, 400, 250}, 8, 15, 8, "raised, width 8"},
        {{450, 200, 570, 250}, 6, 8, 15, "sunken, width 6"},
    };
    for (const Frame& f : frames) {
        Rect outer;
        Bevel(f.width, f.light, f.dark, -1, &f.inner, &outer);
        HideMouse();
        // A light edge of 15 marks a raised frame and gives it a face of colour 7. The last frame,
        // with light 8, gets WindowColour.
        dospc::setcolor(f.light == 15 ? 7 : WindowColour);
        FillRect(&f.inner);
        Caption(outer.left, outer.bottom + 14, f.caption);
        ShowMouse();
    }
}

// Scroll-bar arrows drawn as filled polygons, and an inverted strip over them.
void Shapes() {
    FillTriangle(300, 340, 330, 310, 360, 340, 4, 0);
    FillTriangle(380, 310, 440, 310, 410, 340, 2, -1);
    FillQuad(460, 310, 560, 310, 540, 350, 480, 350, 5, 15);
    HideMouse();
    Caption(300, 372, "FillTriangle, FillQuad");
    // The strip spans x 290 to 570 and y 320 to 330, crossing all three shapes, which lie between
    // x 300 and 560. It comes after them because it inverts existing pixels.
    const Rect strip{290, 320, 570, 330};
    InvertRect(&strip);
    Caption(300, 386, "and an inverted bar across them");
    ShowMouse();
}

void Title() {
    HideMouse();
    const Rect bar{0, 0, 639, 24};
    dospc::setcolor(TitleBarColour);
    FillRect(&bar);
    dospc::moveto(12, 17);
    DrawHotText("Toolkit core demo", TitleTextColour, 0);
    dospc::moveto(12, 470);
    DrawHotText("Press any Key or click to end", 4, 0);
    ShowMouse();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: %s [OUTPUT.png]\n", argv[0]);
        return 2;
    }
    dospc::PowerOn("toolkit_demo");
    dospc::registerbgidriver(&dospc::EGAVGA_driver);
    GM_open();
    OpenMouse("");
    // Text drawing depends on this setting, so it precedes Title and the other drawing calls.
    dospc::settextjustify(TextJustify.horizontal, TextJustify.vertical);

    Title();
    MenuBox();
    Bevels();
    Shapes();

    if (argc == 2) {
        std::string error;
        // The screen must be saved before GM_close. A failed save still closes the graphics, then
        // exits with status 1.
        if (!dospc::SaveScreenshot(argv[1], &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            GM_close();
            dospc::exit(1);
        }
    } else {
        WaitInput(0);
    }
    GM_close();
    dospc::exit(0);
}
