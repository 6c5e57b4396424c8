// Key legend and options menu.
#include "toolkit/filesel/legend.h"

#include <cstring>
#include <vector>

#include "dospc/dos/dos.h"
#include "dospc/graphics/graphics.h"
#include "toolkit/core/areas.h"
#include "toolkit/core/draw.h"
#include "toolkit/core/input.h"
#include "toolkit/core/menukeys.h"
#include "toolkit/filesel/filelist.h"
#include "toolkit/mouse/mouse.h"
#include "toolkit/shared/colours.h"
#include "toolkit/shared/input.h"
#include "toolkit/shared/metrics.h"
#include "toolkit/shared/narrow.h"
#include "toolkit/shared/status.h"
#include "toolkit/widgets/lineedit.h"
#include "toolkit/widgets/menus.h"
#include "toolkit/widgets/panels.h"

namespace toolkit {

namespace {

void SetText(Menu* menu, int16_t item, const char* text) {
    std::strncpy(menu->itemText[item], text, kMenuTextMax);
    menu->itemText[item][kMenuTextMax] = '\0';
}

// Lets the user edit value (stored bytes: UTF-8, or any) in the prompt box,
// which shows and takes code page 437 glyphs. A text that comes back
// unchanged keeps its stored bytes, those without a glyph included.
void PromptFor(const char* prompt, std::string* value) {
    std::string offered = ShownText(*value);
    if (offered.size() > static_cast<std::size_t>(kEditTextMax)) offered.resize(kEditTextMax);
    std::vector<char> text(kEditTextMax + 1, '\0');
    PromptBox(prompt, text.data(), offered.c_str(), kEditTextMax);
    if (offered == text.data()) return;
    value->assign(StoredText(text.data()));
}

// A path typed without its final '/' that names a folder means that folder,
// as it does everywhere on Linux; any other path keeps its DOS meaning, a
// prefix of the file names.
void TakeFolder(std::string* path) {
    const std::string trimmed = TrimmedPath(path->c_str());
    if (trimmed.empty() || trimmed.back() == '/') return;
    unsigned attrib = 0;
    if (dospc::_dos_getfileattr(trimmed.c_str(), &attrib) == 0 && (attrib & dospc::FA_DIREC) != 0) {
        *path = trimmed + '/';
    }
}

// Beside the parent's highlighted item; beside its first row when no item
// is highlighted (the sub-menu was left without a choice), rather than at
// the screen's corner.
void PlaceBeside(const Menu* parent, Menu* sub) {
    const Rect& h = parent->highlight;
    if (h.left == 0 && h.top == 0 && h.right == 0 && h.bottom == 0) {
        Menu placed = {};
        placed.highlight = parent->box;
        placed.highlight.top = Narrow(parent->box.top + TextInsetY);
        PlaceSubMenu(&placed, sub);
        return;
    }
    PlaceSubMenu(parent, sub);
}

}  // namespace

namespace {

// Fills a record InitMenu prepared with the items' texts and places,
// hanging from (x, y).
void SetUpKeyLegend(Menu* legend, int16_t x, int16_t y, uint8_t multiple, uint8_t options) {
    const int16_t items = options ? 4 : 3;
    SetText(legend, kLegendFinish, multiple ? kMultipleFinishText : kFinishText);
    SetText(legend, kLegendCancel, kCancelText);
    SetText(legend, kLegendMove, kMoveText);
    if (options) SetText(legend, kLegendOptions, kOptionsText);
    const int16_t secondColumn =
        Narrow(TextInsetX + dospc::textwidth(legend->itemText[kLegendFinish]) + 3 * TextInsetX);
    const int16_t secondRow = Narrow(TextInsetY + LineHeight + 2 * TextInsetY + 1);
    legend->itemOffset[kLegendFinish] = {TextInsetX, TextInsetY};
    legend->itemOffset[kLegendCancel] = {secondColumn, TextInsetY};
    legend->itemOffset[kLegendMove] = {TextInsetX, secondRow};
    if (options) legend->itemOffset[kLegendOptions] = {secondColumn, secondRow};
    for (int16_t i = 1; i <= items; ++i) legend->itemState[i] = 0;
    legend->panelKind = PlainKind;
    legend->x = x;
    legend->y = y;
    legend->shadow = 0;
}

}  // namespace

int16_t KeyLegendWidth(uint8_t multiple, uint8_t options) {
    Menu probe = {};
    int16_t status = 0;
    InitMenu(options ? 4 : 3, &probe, &status);
    int16_t width = 0;
    if (status == 0) {
        SetUpKeyLegend(&probe, 0, 0, multiple, options);
        LayoutPanel(&probe);
        width = Narrow(probe.box.right - probe.box.left);
    }
    FreeMenu(&probe);
    return width;
}

void DrawKeyLegend(const Rect* listBox, Menu* legend, uint8_t multiple, uint8_t options,
                   uint8_t save) {
    InitMenu(options ? 4 : 3, legend, &SaveStatus);
    // Without all its buffers the record cannot be used; its item count
    // tells the caller.
    if (SaveStatus != 0) return;
    SetUpKeyLegend(legend, listBox->left, listBox->bottom, multiple, options);
    DrawPanel(legend, save != 0);

    const Rect box = legend->box;
    if (box.right < listBox->right) {
        Rect strip;
        SetRect(&strip, box.right + 1, box.top, listBox->right, box.bottom);
        SaveArea(&strip, &SaveStatus);
        HideMouse();
        dospc::setwritemode(dospc::COPY_PUT);
        dospc::setcolor(WindowColour);
        FillRect(&strip);
        Rect whole;
        SetRect(&whole, box.left, box.top, listBox->right, box.bottom);
        dospc::setcolor(FrameColour);
        FrameRect(&whole);
        // List box and legend read as one box.
        dospc::setcolor(WindowColour);
        dospc::line(box.left + 1, box.top, listBox->right - 1, box.top);
        ShowMouse();
    }
}

namespace {

// The menu's newest area, when its saves worked: one below `depth` belongs to
// the dialog.
void TakeBackMenu(int16_t depth) {
    if (SaveDepth > depth) RestoreAreaCopy(&SaveStatus);
}

}  // namespace

void RunOptionsMenu(int16_t x, int16_t y, uint8_t filespecOn, uint8_t pathOn, uint8_t sortOn,
                    uint8_t* ascending, std::string* filespec, std::string* path, int16_t* sortKind,
                    uint8_t* rescan) {
    *rescan = 0;
    Menu main = {};
    Menu sort = {};
    Menu order = {};
    int16_t status = 0;
    InitMenu(4, &main, &status);
    if (status == 0) InitMenu(3, &sort, &status);
    if (status == 0) InitMenu(2, &order, &status);
    SaveStatus = status;
    if (status != 0) {
        // A menu without all its buffers cannot be used: no menu opens.
        FreeMenu(&main);
        FreeMenu(&sort);
        FreeMenu(&order);
        return;
    }
    SetText(&main, 1, "Filespec");
    SetText(&main, 2, "Path");
    SetText(&main, 3, "Sort");
    SetText(&main, 4, "List");
    main.itemEnabled[1] = filespecOn;
    main.itemEnabled[2] = pathOn;
    main.itemEnabled[3] = sortOn;
    main.itemEnabled[4] = 0;
    std::strncpy(main.title, kOptionsTitle, kMenuTextMax);
    main.x = x;
    main.y = y;
    SetText(&sort, 1, "Name");
    SetText(&sort, 2, "Extension");
    SetText(&sort, 3, "Date-Time");
    sort.itemEnabled[2] = 0;
    SetText(&order, 1, "Ascending");
    SetText(&order, 2, "Descending");

    const int16_t depth = SaveDepth;
    DrawMenu(&main, true);
    DrawMenuTitle(&main, true);
    KeyHit = 0;
    int16_t choice = 0;
    RunMenu(&main, &choice, true);
    // The keys can end the menu on a greyed item (the bar starts on item 1,
    // whatever it is, and Enter or Right takes it): it does nothing, as a
    // click beside the menu.
    if (choice > 0 && ItemSelectable(choice, &main) != 1) choice = 0;
    switch (choice) {
        case -1:
            TakeBackMenu(depth);
            break;
        case 1:
            PromptFor(kFilespecPrompt, filespec);
            WaitWhileButtons(1);
            TakeBackMenu(depth);
            *rescan = 1;
            break;
        case 2:
            PromptFor(kPathPrompt, path);
            TakeFolder(path);
            WaitWhileButtons(1);
            TakeBackMenu(depth);
            *rescan = 1;
            break;
        case 3:
            PlaceBeside(&main, &sort);
            DrawMenu(&sort, true);
            RunMenu(&sort, &choice, SubMenuDrag);
            if (choice >= 1 && choice <= 3) {
                *sortKind = choice;
                WaitWhileButtons(1);
            }
            PlaceBeside(&sort, &order);
            DrawMenu(&order, true);
            RunMenu(&order, &choice, SubMenuDrag);
            if (choice == 1) *ascending = 1;
            if (choice == 2) *ascending = 0;
            break;
        default:
            break;
    }
    RestoreToDepth(depth);
    FreeMenu(&sort);
    FreeMenu(&main);
    FreeMenu(&order);
}

}  // namespace toolkit
