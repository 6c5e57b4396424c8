// The file-selector dialog.
#include "toolkit/filesel/selectfile.h"

#include <cstring>

#include "dospc/dos/dos.h"
#include "dospc/graphics/graphics.h"
#include "toolkit/core/areas.h"
#include "toolkit/core/draw.h"
#include "toolkit/core/input.h"
#include "toolkit/filesel/legend.h"
#include "toolkit/filesel/listview.h"
#include "toolkit/filesel/scrollbar.h"
#include "toolkit/filesel/sort.h"
#include "toolkit/shared/input.h"
#include "toolkit/shared/menu.h"
#include "toolkit/shared/metrics.h"
#include "toolkit/shared/narrow.h"
#include "toolkit/shared/status.h"
#include "toolkit/widgets/drag.h"
#include "toolkit/widgets/menus.h"
#include "toolkit/widgets/message.h"
#include "toolkit/widgets/panels.h"

namespace toolkit {

namespace {

constexpr uint8_t kCtrlEnter = 10;
constexpr uint8_t kCtrlO = 15;
constexpr uint8_t kAltOScan = 24;

enum class Stage { kScan, kLayout, kDraw, kLoop, kOptions, kEnd };

std::string PatternOf(const std::string& path, const std::string& filespec) {
    return TrimmedPath(path.c_str()) + filespec;
}

void ShowPatternMessage(const std::string& pattern, const char* text) {
    ShowMessage(PatternMessageText(pattern, text).c_str());
}

bool MoreThanMaxFiles(const std::string& pattern) {
    dospc::ffblk block{};
    int n = 0;
    for (int found = dospc::findfirst(pattern.c_str(), &block, dospc::FA_NORMAL); found == 0;
         found = dospc::findnext(&block)) {
        if (++n > kMaxFileEntries) return true;
    }
    return false;
}

int16_t CountTicks(const FileList* list) {
    int16_t ticks = 0;
    for (int16_t i = 1; i <= list->count; ++i) ticks += list->ticked[i] == 1;
    return ticks;
}

}  // namespace

std::string PatternMessageText(const std::string& pattern, const char* text) {
    const std::size_t room = static_cast<std::size_t>(MessageRoom());
    constexpr char kCut[] = "...";
    const std::string shown = ShownText(pattern);
    const std::size_t textLength = std::strlen(text);
    if (shown.size() + textLength <= room) return shown + text;
    const std::size_t keep = room - textLength - (sizeof kCut - 1);
    return kCut + shown.substr(shown.size() - keep) + text;
}

void SelectFile(const char* line1, const char* line2, int16_t x, int16_t y, std::string* filespec,
                std::string* path, const char* filter, uint8_t multiple, uint8_t filespecOn,
                uint8_t pathOn, uint8_t sortOn, uint8_t options, FileList* list, int16_t* chosen,
                int16_t* ticks) {
    const int16_t depth = SaveDepth;
    int16_t sortKind = 1;
    uint8_t ascending = 1;
    uint8_t filtered = 0;
    uint8_t scroll = 0;
    uint8_t done = 0;
    int16_t result = 0;
    Menu rows = {};
    Menu legend = {};
    ScrollBar bar;
    Rect box;
    std::string pattern;
    // The path and file spec of the last scan, which matched.
    std::string listedPath = *path;
    std::string listedSpec = *filespec;
    // No scan has listed anything yet in this call.
    bool listed = false;
    Stage stage = Stage::kScan;
    // The dialog is worked by mouse until a key comes, whatever the keys of
    // a message box before it left.
    UsingMouse = 1;

    for (;;) {
        switch (stage) {
            case Stage::kScan: {
                pattern = PatternOf(*path, *filespec);
                if (!AnyFileMatches(pattern.c_str())) {
                    KeyHit = 0;
                    ShowPatternMessage(pattern, kNotValidAtScan);
                    if (!listed && OptionsAtEmptyStart && options && (filespecOn || pathOn)) {
                        // Nothing to list: the options menu hangs from the
                        // dialog's empty frame, where it opens over a list.
                        // One pixel wider than the legend, the frame is
                        // joined to it as a list box is.
                        OpenEmptyListView(x, y, line1, line2, 1,
                                          Narrow(KeyLegendWidth(multiple, options) + 1), &box);
                        DrawKeyLegend(&box, &legend, multiple, options, 1);
                        if (legend.itemCount == 4) {
                            stage = Stage::kOptions;
                            break;
                        }
                        RestoreToDepth(depth);
                        FreeMenu(&legend);
                    }
                    *ticks = 0;
                    *chosen = -1;
                    return;
                }
                int16_t status = 0;
                ScanFileList(pattern.c_str(), list, &status);
                SaveStatus = status;
                if (status != 0) {
                    // Never a list view on an empty list: say why, and end as
                    // for a pattern that matches nothing.
                    KeyHit = 0;
                    ShowPatternMessage(pattern,
                                       MoreThanMaxFiles(pattern) ? kTooManyFiles : kNoMemoryForList);
                    *ticks = 0;
                    *chosen = -1;
                    return;
                }
                listedPath = *path;
                listedSpec = *filespec;
                listed = true;
                ReadSetNames(path->c_str(), list);
                if (filter != nullptr && filter[0] != '\0') {
                    ApplyFilter(filter, list);
                    filtered = 1;
                }
                for (int16_t i = 1; i <= list->count; ++i) {
                    if (list->ticked[i] == 1) list->locked[i] = 1;
                }
                stage = Stage::kLayout;
                break;
            }
            case Stage::kLayout:
                scroll = list->count > kPageRows;
                list->rows = scroll ? kPageRows : list->count;
                if (sortKind == kSortByNameKind) {
                    SortByName(list, ascending);
                } else if (sortKind == kSortByDateTimeKind) {
                    SortByDateTime(list, path->c_str(), ascending);
                }
                stage = Stage::kDraw;
                break;
            case Stage::kDraw:
                OpenFileListView(x, y, &rows, list, line1, line2, 1, list->rows, &box, &bar);
                DrawKeyLegend(&box, &legend, multiple, options, 1);
                if (rows.itemCount != list->rows || legend.itemCount != (options ? 4 : 3)) {
                    // The far heap could not hold the rows' or the buttons'
                    // texts: a dialog without them could not be used.
                    RestoreToDepth(depth);
                    FreeMenu(&rows);
                    FreeMenu(&legend);
                    KeyHit = 0;
                    ShowPatternMessage(pattern, kNoMemoryForList);
                    *ticks = 0;
                    *chosen = -1;
                    return;
                }
                done = 0;
                result = 0;
                stage = Stage::kLoop;
                break;
            case Stage::kLoop: {
                KeyHit = 0;
                WaitInput(1);
                const bool keyArrived = KeyHit != 0;
                if (!keyArrived && PointInRect(MouseX, MouseY, &legend.box)) ClickPanel(&legend);
                if (legend.itemState[kLegendFinish]) done = 1;
                if (legend.itemState[kLegendCancel]) {
                    *ticks = 0;
                    stage = Stage::kEnd;
                    break;
                }
                if (legend.itemState[kLegendMove]) {
                    RestoreToDepth(depth);
                    WaitInput(1);
                    Rect r = box;
                    r.bottom = legend.box.bottom;
                    DragOutline(&r, MouseX, MouseY);
                    x = r.left;
                    y = r.top;
                    FreeMenu(&rows);
                    FreeMenu(&legend);
                    stage = Stage::kDraw;
                    break;
                }
                if (options && legend.itemState[kLegendOptions]) {
                    stage = Stage::kOptions;
                    break;
                }
                if ((!done && keyArrived) || PointInRect(MouseX, MouseY, &box)) {
                    PollFileList(&rows, list, &bar, scroll, filtered, &result);
                }
                if (result == kListKeyForDialog) {
                    if (KeyKind == kKeyEsc) {
                        *ticks = 0;
                        stage = Stage::kEnd;
                        break;
                    }
                    if (KeyChar == kCtrlEnter) done = 1;
                    if (options && ((KeyChar == 0 && KeyScan == kAltOScan) || KeyChar == kCtrlO)) {
                        // Opened by a key, the menu is worked by keys: it
                        // takes the pointer and shows its bar at once.
                        UsingMouse = 0;
                        stage = Stage::kOptions;
                        break;
                    }
                }
                *ticks = CountTicks(list);
                if (*ticks >= 1 && !multiple) done = 1;
                if (done) stage = Stage::kEnd;
                break;
            }
            case Stage::kOptions: {
                WaitWhileButtons(1);
                uint8_t rescan = 0;
                RunOptionsMenu(
                    Narrow(legend.box.left + legend.itemOffset[kLegendOptions].dx +
                           dospc::textwidth("XXX")),
                    Narrow(legend.box.top + legend.itemOffset[kLegendOptions].dy + LineHeight),
                    filespecOn, pathOn, sortOn, &ascending, filespec, path, &sortKind, &rescan);
                pattern = PatternOf(*path, *filespec);
                bool matches = AnyFileMatches(pattern.c_str());
                if (!matches && !rescan && !listed) {
                    // Left with nothing typed and no list to go back to:
                    // the dialog ends, as on a pattern that matches nothing.
                    RestoreToDepth(depth);
                    FreeMenu(&legend);
                    *ticks = 0;
                    *chosen = -1;
                    return;
                }
                if (!matches && !rescan && (*path != listedPath || *filespec != listedSpec)) {
                    // Left without a new path or file spec after " not valid":
                    // back to the last pattern that matched, whose list is
                    // still the one shown, rather than the message for ever.
                    *path = listedPath;
                    *filespec = listedSpec;
                    pattern = PatternOf(*path, *filespec);
                    matches = AnyFileMatches(pattern.c_str());
                }
                if (!matches && (filespecOn || pathOn)) {
                    ShowPatternMessage(pattern, kNotValidAfterOptions);
                    break;  // the options menu again
                }
                // A folder too big to list is no better than an empty one:
                // the user is told and gets the menu again, rather than a
                // dialog that ends with nothing picked.
                if (rescan && MoreThanMaxFiles(pattern)) {
                    ShowPatternMessage(pattern, kTooManyFiles);
                    break;
                }
                // The dialog comes back worked by mouse, however the menu
                // was: its rows must not pull the pointer onto themselves.
                UsingMouse = 1;
                RestoreToDepth(depth);
                FreeMenu(&rows);
                FreeMenu(&legend);
                // With neither the path nor the file spec open to editing,
                // files gone since the scan cannot be mended in the menu: a
                // rescan tells the user and ends the dialog. A dialog that
                // has listed nothing yet has no list to sort.
                if (rescan || !matches || !listed) {
                    FreeFileList(list);
                    stage = Stage::kScan;
                } else {
                    stage = Stage::kLayout;
                }
                break;
            }
            case Stage::kEnd:
                *chosen = result;
                RestoreToDepth(depth);
                FreeMenu(&rows);
                FreeMenu(&legend);
                return;
        }
    }
}

}  // namespace toolkit
