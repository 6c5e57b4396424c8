// The toolkit's widgets at work: a titled menu with a sub-menu, a panel of
// each kind, a message box and an input prompt. The menu comes back after
// each choice; "Quit", Esc or a click on its "!" box ends the program.
//
// The screenshots in docs/screenshots were made from the project's root with
//
//   DOSPC_HEADLESS=1 DOSPC_SCRIPT=SCRIPT widgets_demo
//
// and this SCRIPT:
//
//   key Enter
//   key Down
//   screenshot docs/screenshots/widgets-menu.png
//   key Enter
//   screenshot docs/screenshots/widgets-message.png
//   key Enter
//   key p
//   key Enter
//   click 255 246
//   click 255 284
//   click 455 265
//   click 330 345
//   screenshot docs/screenshots/widgets-panels.png
//   key Enter
//   key y
//   key Enter
//   type Ada Lovelace
//   screenshot docs/screenshots/widgets-prompt.png
//   key Enter
//   key Enter
//   key q
//   key Enter
#include <cstdio>
#include <cstring>

#include "dospc/graphics/graphics.h"
#include "dospc/machine/machine.h"
#include "toolkit/core/areas.h"
#include "toolkit/core/draw.h"
#include "toolkit/core/graphics.h"
#include "toolkit/core/input.h"
#include "toolkit/mouse/mouse.h"
#include "toolkit/shared/input.h"
#include "toolkit/shared/status.h"
#include "toolkit/widgets/lineedit.h"
#include "toolkit/widgets/menus.h"
#include "toolkit/widgets/message.h"
#include "toolkit/widgets/panels.h"

namespace {

using namespace toolkit;

enum MainItem : int16_t {
    kSortItem = 1,
    kPanelsItem,
    kMessageItem,
    kPromptItem,
    kSeparatorItem,
    kPrintItem,
    kQuitItem,
    kMainItems = kQuitItem
};

constexpr const char* kMainTexts[kMainItems] = {
    "Sort order   >", "Panels", "Message", "Your name", "_", "Print", "Quit"};
constexpr const char* kSortTexts[] = {"Name", "Extension", "Date-Time", "Size"};

void Fill(Menu* menu, const char* const* texts, int16_t count) {
    InitMenu(count, menu, &SaveStatus);
    for (int16_t i = 1; i <= count && i <= menu->itemCount; ++i) {
        std::snprintf(menu->itemText[i], kMenuTextSize, "%s", texts[i - 1]);
    }
}

void Caption(const char* text) {
    dospc::settextjustify(dospc::LEFT_TEXT, dospc::BOTTOM_TEXT);
    dospc::setcolor(0);
    HideMouse();
    dospc::moveto(16, 24);
    dospc::outtext(text);
    ShowMouse();
}

// The sub-menu beside the highlighted "Sort order" item.
void ChooseSortOrder(Menu* parent, int16_t* order) {
    Menu sub;
    Fill(&sub, kSortTexts, 4);
    sub.current = *order;
    PlaceSubMenu(parent, &sub);
    DrawMenu(&sub, true);
    KeyHit = 0;
    int16_t choice = 0;
    RunMenu(&sub, &choice, SubMenuDrag != 0);
    RestoreArea(&SaveStatus);
    if (choice > 0) {
        *order = choice;
        ShowMessage2("Sorted by ", kSortTexts[choice - 1]);
    }
    FreeMenu(&sub);
}

void PlacePanelItems(Menu* panel, int16_t dx, int16_t firstDy, int16_t stepDy) {
    for (int16_t i = 1; i <= panel->panelCount; ++i) {
        panel->itemOffset[i] = ItemOffset{dx, static_cast<int16_t>(firstDy + (i - 1) * stepDy)};
    }
}

int16_t OnItem(const Menu* panel) {
    for (int16_t i = 1; i <= panel->panelCount; ++i) {
        if (panel->itemState[i] != 0) return i;
    }
    return 0;
}

// Panels switch items one by one; radio buttons keep exactly one on: the one
// just switched on, or the one that was on when it was switched off.
void KeepOneRadioOn(Menu* radio, int16_t wasOn) {
    int16_t on = 0;
    for (int16_t i = 1; i <= radio->panelCount; ++i) {
        if (radio->itemState[i] != 0 && i != wasOn) on = i;
    }
    if (on == 0) on = wasOn;
    HideMouse();
    for (int16_t i = 1; i <= radio->panelCount; ++i) {
        const uint8_t state = i == on ? 1 : 0;
        if (radio->itemState[i] != state) {
            radio->itemState[i] = state;
            DrawPanelItem(radio, i);
        }
    }
    ShowMouse();
}

// A panel of each kind; clicks switch their items until Enter or Esc.
void ShowPanels() {
    static const char* const kCheckTexts[] = {"Show hidden files", "Keep sort order",
                                              "Beep on errors"};
    static const char* const kRadioTexts[] = {"Ascending", "Descending"};
    static const char* const kPlainTexts[] = {"enter", "esc", "Opt"};
    Menu check;
    Menu radio;
    Menu plain;
    Fill(&check, kCheckTexts, 3);
    Fill(&radio, kRadioTexts, 2);
    Fill(&plain, kPlainTexts, 3);

    check.panelKind = CheckBoxKind;
    std::snprintf(check.title, kMenuTextSize, "Options");
    check.x = 240;
    check.y = 220;
    PlacePanelItems(&check, 10, 2 * LineHeight + 8, LineHeight + 8);
    ClearPanel(&check);
    check.itemState[2] = 1;

    radio.panelKind = RadioKind;
    std::snprintf(radio.title, kMenuTextSize, "Order");
    radio.x = 440;
    radio.y = 220;
    PlacePanelItems(&radio, 10, 2 * LineHeight + 8, LineHeight + 8);
    ClearPanel(&radio);
    radio.itemState[1] = 1;

    plain.panelKind = PlainKind;
    plain.x = 240;
    plain.y = 330;
    for (int16_t i = 1; i <= 3; ++i) {
        plain.itemOffset[i] = ItemOffset{static_cast<int16_t>(10 + (i - 1) * 70), 8};
    }
    ClearPanel(&plain);

    DrawPanel(&check, true);
    DrawPanel(&radio, true);
    DrawPanel(&plain, true);

    Menu* panels[] = {&check, &radio, &plain};
    int16_t radioOn = OnItem(&radio);
    KeyHit = 0;
    for (;;) {
        WaitInput(1);
        if (KeyHit == 1) {
            if (KeyChar == 13 || KeyKind == kKeyEsc) break;
            KeyHit = 0;
            continue;
        }
        for (Menu* panel : panels) {
            if (PointInRect(MouseX, MouseY, &panel->box) == 1) {
                ClickPanel(panel);
            }
        }
        KeepOneRadioOn(&radio, radioOn);
        radioOn = OnItem(&radio);
        WaitWhileButtons(1);
    }
    KeyHit = 0;
    RestoreArea(&SaveStatus);
    RestoreArea(&SaveStatus);
    RestoreArea(&SaveStatus);
    FreeMenu(&plain);
    FreeMenu(&radio);
    FreeMenu(&check);
}

void AskName(char* name) {
    char answer[kEditTextMax + 1] = {};
    PromptBox("  What is your name?  ", answer, name);
    if (KeyKind != kKeyEsc) {
        std::snprintf(name, kEditTextMax + 1, "%s", answer);
        ShowMessage3("Hello, ", name, "!");
    }
}

}  // namespace

int main() {
    dospc::PowerOn("widgets_demo");
    dospc::registerbgidriver(&dospc::EGAVGA_driver);
    GM_open();
    OpenMouse(kArrowCursorFile);
    Caption("Widgets: a menu with a sub-menu, panels, a message box and a prompt");

    int16_t current = 1;
    int16_t order = 1;
    char name[kEditTextMax + 1] = "Quorel";
    bool running = true;
    while (running) {
        Menu menu;
        Fill(&menu, kMainTexts, kMainItems);
        menu.itemEnabled[kPrintItem] = 0;
        std::snprintf(menu.title, kMenuTextSize, "Widgets");
        menu.current = current;
        menu.x = 60;
        menu.y = 80;
        DrawMenu(&menu, true);
        DrawMenuTitle(&menu, true);
        KeyHit = 0;
        int16_t choice = 0;
        RunMenu(&menu, &choice, true);
        current = menu.current;
        switch (choice) {
            case kSortItem:
                ChooseSortOrder(&menu, &order);
                break;
            case kPanelsItem:
                ShowPanels();
                break;
            case kMessageItem:
                ShowMessage("Every widget here is built on one Menu record.");
                break;
            case kPromptItem:
                AskName(name);
                break;
            case kQuitItem:
                running = false;
                break;
            default:
                // A cancelled menu (Esc, the "!" box) ends the demo; a click
                // outside it does not.
                running = choice == 0;
                break;
        }
        RestoreArea(&SaveStatus);
        RestoreArea(&SaveStatus);
        FreeMenu(&menu);
    }
    GM_close();
    return 0;
}
