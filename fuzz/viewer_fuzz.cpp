// libFuzzer target: the whole viewer under random hands. The input bytes
// become a script of moves, presses and releases of either button held for
// a few polls, keys, typed paths and waits; tilvane runs it in-process,
// headless, from a fresh power-on, in a fixed folder of sets. Each run is
// bounded by the script: once it is used up the run ends a few hundred
// polls later. What a user would promise is checked on every run:
// - the program never ends but by Esc or the Finish and Cancel buttons of
//   the selector, Ctrl+C, Ctrl+Z or closing the window, and then with
//   status 0 (a press there ends the dialog, so a press on the buttons' strip
//   counts);
// - at every start of the file selector, the saved areas, the far heap's
//   blocks, the expanded-memory handles and the mouse show count are as at
//   its first start;
// - a set's sheet shows the set the user picked: the row under a click as
//   the list was drawn, the highlighted row for Enter, the command line's
//   set; and a plain click on a row of a list that waits for one opens that
//   row's set (a lost click is a broken promise too);
// - after a sheet, the selector looks as it did when the set was picked
//   (when it lists the same folder).
// The watcher sees what the program shows anyway (the screen, the driver,
// the file list record, the rows' menu record) and, through a seam linked
// only into this target (viewer_fuzz_seam.cmake: the linker's --wrap), when
// the selector starts and lays out its list and when a sheet is drawn and
// left. FUZZ_TRACE=1 prints the script of each input.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "dospc/bios/bios.h"
#include "dospc/dos/dos.h"
#include "dospc/graphics/graphics.h"
#include "dospc/machine/machine.h"
#include "dospc/mouse/mouse.h"
#include "dospc/script/script.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/headless.h"
#include "tests/support/run.h"
#include "tests/support/sets.h"
#include "tileset/tileset.h"
#include "toolkit/core/areas.h"
#include "toolkit/core/draw.h"
#include "toolkit/core/graphics.h"
#include "toolkit/core/input.h"
#include "toolkit/ems/ems.h"
#include "toolkit/filesel/legend.h"
#include "toolkit/filesel/listview.h"
#include "toolkit/filesel/scrollbar.h"
#include "toolkit/filesel/selectfile.h"
#include "toolkit/mouse/cursor.h"
#include "toolkit/mouse/mouse.h"
#include "toolkit/shared/colours.h"
#include "toolkit/shared/input.h"
#include "toolkit/shared/metrics.h"
#include "toolkit/shared/status.h"
#include "toolkit/widgets/menus.h"
#include "viewer/arguments.h"
#include "viewer/loader.h"
#include "viewer/sheet.h"
#include "viewer/tilvane.h"

namespace {

using fuzz_support::Check;

[[noreturn]] void Finding(const std::string& what) {
    std::fprintf(stderr, "viewer_fuzz: %s\n", what.c_str());
    std::abort();
}

// ---- The folder of sets ---------------------------------------------------

// A set whose tiles and palette depend on `seed`, so every set looks apart;
// one cut after `keep_tiles` tiles has no palette.
test_support::Bytes SetBytes(const std::string& name, int seed,
                             int keep_tiles = tileset::kTileCount) {
    test_support::SetFile set;
    set.name = name;
    for (int k = 0; k < keep_tiles; ++k) {
        test_support::Image image{};
        image[0] = tileset::kTileWidth - 1;
        image[2] = tileset::kTileHeight - 1;
        for (int i = 4; i < tileset::kImageBytes; ++i) {
            image[i] = static_cast<uint8_t>((i * 7 + k * 13 + seed * 29) & 0xFF);
        }
        set.images.push_back(image);
    }
    if (keep_tiles < tileset::kTileCount) return test_support::FileBytes(set, "");
    for (int j = 0; j < tileset::kColourCount; ++j) {
        set.palette[j] = {(j * 4 + seed) % 64, (63 - j * 3) % 64, (j * 11 + seed * 5) % 64};
    }
    return test_support::FileBytes(set);
}

void Write(const std::string& path, const test_support::Bytes& bytes) {
    fuzz_support::WriteFile(path.c_str(), bytes.data(), bytes.size());
}

// Fixed, distinct modification times, an hour apart from an old day: a
// sort by date has one answer, and the folders count as settled for the
// machine's listing cache. A run's road depends on nothing of the host.
void Stamp(const std::string& path, int hour) {
    const time_t when = 946684800 + hour * 3600;  // 2000-01-01 00:00 UTC
    const timespec times[2] = {{when, 0}, {when, 0}};
    Check(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0, "a fixed stamp");
}

// Ordinary sets, a short one and an odd one, names with blanks and UTF-8, a
// subfolder of 9 sets (a scroll bar) and an empty one. They lie a few
// folders down the scratch folder, so that paths typed as "../" reach
// folders of the run's own before the host's.
const std::string& SetsFolder() {
    static const std::string folder = [] {
        const std::string root = fuzz_support::ScratchFolder("viewer_fuzz");
        const std::string f = root + "/up/up/sets";
        std::filesystem::create_directories(f);
        const std::pair<std::string, test_support::Bytes> files[] = {
            {"A1.TIS", SetBytes("First set", 1)},
            {"b2.tis", SetBytes("Second set", 2)},
            {"C3.TIS", SetBytes("Third set", 3)},
            {"short.tis", SetBytes("Short set", 4, 7)},
            {"odd.tis", {0xff, 0x01, 'o', 'd', 'd'}},
            {"two words.tis", SetBytes("Two words", 5)},
            {"caf\xc3\xa9.tis", SetBytes("Caf\x82", 6)},
        };
        int hour = 0;
        for (const auto& [name, bytes] : files) {
            Write(f + "/" + name, bytes);
            // Stamps out of name order, so a sort by date shows itself.
            Stamp(f + "/" + name, (hour++ * 5) % 7);
        }
        std::filesystem::create_directory(f + "/many");
        for (int i = 1; i <= 9; ++i) {
            const std::string path = f + "/many/M" + std::to_string(i) + ".TIS";
            Write(path, SetBytes("Many " + std::to_string(i), 10 + i));
            Stamp(path, 10 + (i * 4) % 9);
        }
        std::filesystem::create_directory(f + "/empty");
        for (const std::string& dir : {f + "/many", f + "/empty", f, root + "/up/up", root + "/up"}) {
            Stamp(dir, 30);
        }
        return f;
    }();
    return folder;
}

// ---- Turning bytes into a script ------------------------------------------

// What the checks need of each action of the script.
struct Action {
    enum Kind { kMove, kPress, kRelease, kKey, kType, kWait, kClose } kind = kWait;
    int x = 0;
    int y = 0;
    int button = 0;  // 0 left, 1 right
    std::string key;
};

// Every key the viewer reads.
constexpr const char* kKeys[] = {"a",   "s",     "n",         "d",     "z",    "Enter",  "Esc",
                                 "Up",  "Down",  "Left",      "Right", "PgUp", "PgDn",   "Home",
                                 "End", "Tab",   "Backspace", "Ins",   "Del",  "F1",     "F2",
                                 "F3",  "F4",    "F5",        "F6",    "F7",   "F8",     "F9",
                                 "F10", "Alt+O", "Ctrl+O",    "Space", "1",    "Ctrl+C", "Ctrl+Z"};
constexpr int kKeyCount = static_cast<int>(sizeof kKeys / sizeof kKeys[0]);
constexpr int kEndingKeys = 2;  // Ctrl+C and Ctrl+Z, last: chosen seldom

constexpr const char* kPaths[] = {"many/",         "many",     "empty/", "empty",
                                  "../",           "nowhere/", "",       "caf\xc3\xa9",
                                  "two words.tis", "*.TIS",    "m*"};

// Places where the screens keep something: the selector's rows, its scroll
// bar, its options, the sheet's tiles and the gaps between them.
struct Point {
    int x;
    int y;
};
constexpr Point kPlaces[] = {{150, 202}, {150, 218}, {150, 234}, {150, 250}, {150, 266}, {150, 282},
                             {150, 298}, {150, 314}, {150, 210}, {335, 203}, {335, 290}, {335, 250},
                             {335, 320}, {100, 190}, {300, 190}, {20, 20},   {30, 100},  {260, 250},
                             {600, 30},  {600, 450}, {500, 300}, {230, 410}, {330, 260}, {5, 475},
                             {639, 0},   {420, 340}, {150, 330}, {200, 185}};
constexpr int kPlaceCount = static_cast<int>(sizeof kPlaces / sizeof kPlaces[0]);

constexpr int kMaxActions = 120;
constexpr const char* kButtons[] = {"left", "right"};

struct Run {
    std::string script;
    std::vector<Action> actions;
    tilvane::StartRequest start;
    uint32_t emsKb = 4096;
};

void Add(Run* run, const Action& action, const std::string& line) {
    run->actions.push_back(action);
    run->script += line + "\n";
}

void AddWait(Run* run, int ms) {
    Action a;
    a.kind = Action::kWait;
    Add(run, a, "wait " + std::to_string(ms));
}

void AddMove(Run* run, int x, int y) {
    Action a;
    a.kind = Action::kMove;
    a.x = x;
    a.y = y;
    Add(run, a, "move " + std::to_string(x) + " " + std::to_string(y));
}

void AddButton(Run* run, Action::Kind kind, int button) {
    Action a;
    a.kind = kind;
    a.button = button;
    Add(run, a, std::string(kind == Action::kPress ? "press " : "release ") + kButtons[button]);
}

void AddKey(Run* run, const std::string& key) {
    Action a;
    a.kind = Action::kKey;
    a.key = key;
    Add(run, a, "key " + key);
}

Point AnyPoint(fuzz_support::Bytes* in) {
    if (in->U8() % 2 == 0) return kPlaces[in->Below(kPlaceCount)];
    // Near a place, a few pixels off, or anywhere on the screen.
    if (in->U8() % 2 == 0) {
        const Point p = kPlaces[in->Below(kPlaceCount)];
        return {std::clamp(p.x + in->Below(9) - 4, 0, 639),
                std::clamp(p.y + in->Below(9) - 4, 0, 479)};
    }
    return {in->Below(640), in->Below(480)};
}

Run Decode(const uint8_t* data, size_t size) {
    fuzz_support::Bytes in{data, size};
    Run run;
    const uint8_t setup = in.U8();
    switch (setup % 16) {
        case 13:
            run.start = {tilvane::StartRequest::Kind::kFolder, "many"};
            break;
        case 14:
            run.start = {tilvane::StartRequest::Kind::kSet, "C3.TIS"};
            break;
        case 15:
            run.start = {tilvane::StartRequest::Kind::kSet, "many/M4.TIS"};
            break;
        default:
            break;
    }
    constexpr uint32_t kEmsSizes[] = {4096, 4096, 64, 0};
    run.emsKb = kEmsSizes[(setup >> 4) % 4];
    AddWait(&run, 300);
    while (!in.Empty() && static_cast<int>(run.actions.size()) < kMaxActions) {
        const uint8_t op = in.U8();
        switch (op % 10) {
            case 0: {  // a click held 0 to 150 ms, left mostly
                const Point p = AnyPoint(&in);
                const int button = in.U8() % 4 == 0 ? 1 : 0;
                AddMove(&run, p.x, p.y);
                AddButton(&run, Action::kPress, button);
                if (const int hold = in.Below(151); hold > 0) AddWait(&run, hold);
                AddButton(&run, Action::kRelease, button);
                break;
            }
            case 1:
            case 2: {
                const Point p = AnyPoint(&in);
                AddMove(&run, p.x, p.y);
                break;
            }
            case 3: {
                // Read in order: the order of a call's arguments is the
                // compiler's choice, and a seed must mean one script.
                const Action::Kind kind = in.U8() % 2 == 0 ? Action::kPress : Action::kRelease;
                const int button = in.U8() % 3 == 0 ? 1 : 0;
                AddButton(&run, kind, button);
                break;
            }
            case 4:
            case 5: {
                const int pick = in.Below(kKeyCount * 8);
                // Ctrl+C and Ctrl+Z end the run: one pick in 8 of the others.
                const int k = pick < (kKeyCount - kEndingKeys) * 8
                                  ? pick % (kKeyCount - kEndingKeys)
                                  : kKeyCount - kEndingKeys + pick % kEndingKeys;
                AddKey(&run, kKeys[k]);
                break;
            }
            case 6: {  // a path typed into a prompt, then Enter
                const std::string path = kPaths[in.Below(sizeof kPaths / sizeof kPaths[0])];
                if (!path.empty()) {
                    // The script types one key a character.
                    Action a;
                    a.kind = Action::kType;
                    for (const char c : path) {
                        if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) run.actions.push_back(a);
                    }
                    run.script += "type " + path + "\n";
                }
                if (in.U8() % 2 == 0) AddKey(&run, "Enter");
                break;
            }
            case 7:
            case 8:
                AddWait(&run, in.Below(400));
                break;
            case 9:
                if (in.U8() == 0xC1) {
                    Action a;
                    a.kind = Action::kClose;
                    Add(&run, a, "close");
                } else {
                    AddWait(&run, in.Below(40));
                }
                break;
        }
    }
    return run;
}

// ---- The watcher ------------------------------------------------------------

struct ListSignature {
    std::vector<std::string> names;
    bool operator==(const ListSignature&) const = default;
};

ListSignature Listed() {
    const toolkit::FileList& files = tilvane::Files;
    ListSignature s;
    for (int i = 1; i <= files.count; ++i) s.names.push_back(files.name[i] ? files.name[i] : "");
    return s;
}

using Shown = test_support::ShownScreen;

bool Same(const dospc::Rgb6& a, const dospc::Rgb6& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// What the run's watcher keeps.
struct Baseline {
    bool taken = false;
    int16_t saveDepth = 0;
    int usedSlots = 0;
    unsigned long farBlocks = 0;
    uint16_t emsHandles = 0;
    int16_t showCount = 0;
};

// The file a pick names: known, unknown (a drag, a pick no model covers),
// or a pick of no row.
struct Expected {
    enum Kind { kNone, kUnknown, kFile, kNoRow } kind = kNone;
    std::string name;
    std::string how;
};

// The open dialog's list as the seam hands it over: the rows' menu record
// (its bar live) and the list, from the layout of the list until the dialog
// returns; and the strip of its buttons.
struct Dialog {
    const toolkit::Menu* rows = nullptr;
    const toolkit::FileList* list = nullptr;
    toolkit::Rect legend{};
};

struct Watch {
    const Run* run = nullptr;
    Baseline baseline;
    Dialog dialog;
    bool leftDown = false;
    // A left press in the selector, while it is held and the pointer stays.
    bool pressPending = false;
    bool pressMoved = false;
    int pressX = 0;
    int pressY = 0;
    Expected pressPick;
    Expected lastPick;  // since the selector last started
    // A key came or was read since the held left press: the press is then
    // no longer the only thing that may open a set while it is held.
    bool keySincePress = false;
    // Ctrl+C or Ctrl+Z typed: the program ends when it reads it, which may
    // be after later input.
    bool endingKeyTyped = false;
    bool rightDown = false;
    int16_t listDepth = 0;  // the saved areas with the list up, nothing over it
    // A plain click on a row of an idle list: its set must appear.
    bool clickArmed = false;    // the press qualifies
    bool clickWaiting = false;  // and so did its release
    Expected clickPick;
    uint64_t clickReleasedAt = 0;  // poll count
    bool selectorUp = false;
    bool sheetUp = false;
    bool sheetWasLeft = false;
    bool capturePending = false;
    Shown pickedScreen;  // the selector when the set was picked
    ListSignature pickedList;
    Shown freshScreen;  // the selector as first drawn
    ListSignature freshList;
    int lastInput = -1;  // index of the last action other than a move or wait
    // Since the selector last started: Esc, a press on its buttons' strip.
    bool escInSelector = false;
    bool legendClick = false;
    uint64_t usedUpAtPoll = 0;
    int sheets = 0;
};

Watch watch;

struct EndOfRun {};

void Trace(const char* what) {
    if (std::getenv("FUZZ_TRACE") != nullptr) std::fprintf(stderr, "  [%s]\n", what);
}

// The rows are on the screen, as laid out for the dialog.
bool RowsShown() {
    const Dialog& d = watch.dialog;
    return d.rows != nullptr && d.list->rows > 0 && d.rows->itemCount == d.list->rows;
}

// The entry of the row the rows' menu gives for line y, as the program
// picks it.
Expected EntryOfRowAt(int y, const std::string& how) {
    const Dialog& d = watch.dialog;
    Expected e;
    e.kind = Expected::kUnknown;
    const int16_t row = toolkit::MenuRowAt(d.rows, static_cast<int16_t>(y));
    // A margin: the press may still reach a row while held.
    if (row == 0) return e;
    const int entry = d.list->top + row - 1;
    if (entry < 1 || entry > d.list->count) {
        e.kind = Expected::kNoRow;
        e.how = how + " on an empty row";
        return e;
    }
    e.kind = Expected::kFile;
    e.name = d.list->name[entry];
    e.how = how + " on row " + std::to_string(row);
    return e;
}

// The entry under (x, y) as the rows are drawn.
Expected RowUnder(int x, int y) {
    const std::string at = "a click at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    if (toolkit::PointInRect(static_cast<int16_t>(x), static_cast<int16_t>(y),
                             &watch.dialog.rows->box) != 1) {
        return {Expected::kNoRow, "", at + " beside the rows"};
    }
    return EntryOfRowAt(y, at);
}

// The entry of the highlighted row, for Enter.
Expected HighlightedRow() {
    const toolkit::Rect& h = watch.dialog.rows->highlight;
    if (h.bottom <= h.top) return {Expected::kUnknown, "", ""};
    return EntryOfRowAt((h.top + h.bottom) / 2, "Enter");
}

// The list waits for a click: no pop-up over it, no key waiting, not ended
// or being moved by its buttons.
bool ListIdle() {
    return watch.selectorUp && RowsShown() && watch.listDepth != 0 &&
           toolkit::SaveDepth == watch.listDepth && !dospc::BiosKeyAvailable() &&
           !watch.legendClick && !watch.escInSelector;
}

// Polls enough for a click's set to be read and drawn: the program does it
// in a handful.
constexpr uint64_t kClickSettlePolls = 50;

// A click on a row of an idle list opens that row's set: a click the
// program lost, or took for something else, fails here.
void CheckClickOpened() {
    if (!watch.clickWaiting) return;
    watch.clickWaiting = false;
    if (dospc::MachinePollCount() - watch.clickReleasedAt < kClickSettlePolls) return;
    // A file that is not a set was opened, and brought its message instead.
    const std::string& loaded = tilvane::TileSetPath;
    const std::string& name = watch.clickPick.name;
    if (tilvane::LastLoad.notTileSet != 0 && loaded.size() >= name.size() &&
        loaded.compare(loaded.size() - name.size(), name.size(), name) == 0) {
        return;
    }
    Finding("no sheet appeared after " + watch.clickPick.how + ", which shows " +
            watch.clickPick.name);
}

// On the strip of the dialog's buttons (Finish, Cancel, Move, Options).
bool InLegend(int x, int y) {
    const toolkit::Rect& legend = watch.dialog.legend;
    return legend.left <= x && x <= legend.right && legend.top <= y && y <= legend.bottom;
}

void OnActionFired(size_t index) {
    const Action& a = watch.run->actions[index];
    const bool inList = watch.selectorUp && RowsShown();
    if (std::getenv("FUZZ_TRACE") != nullptr) {
        const toolkit::Rect& l = watch.dialog.legend;
        std::fprintf(stderr, "  [action %zu: selector %d, rows %d, legend %d %d %d %d]\n", index,
                     watch.selectorUp, RowsShown(), l.left, l.top, l.right, l.bottom);
    }
    if (a.kind != Action::kWait) CheckClickOpened();
    switch (a.kind) {
        case Action::kMove:
            // A held button dragged onto the dialog's buttons works them.
            if (watch.leftDown && inList && InLegend(a.x, a.y)) watch.legendClick = true;
            if (watch.pressPending && (a.x != watch.pressX || a.y != watch.pressY)) {
                watch.pressMoved = true;
                watch.clickArmed = false;
            }
            return;
        case Action::kWait:
            return;
        case Action::kPress: {
            watch.lastInput = static_cast<int>(index);
            if (a.button != 0) {
                watch.rightDown = true;
                watch.clickArmed = false;
                return;
            }
            // The hand presses a button already down: nothing happens.
            if (watch.leftDown) return;
            // Where the pointer is, wherever the program last put it.
            const int x = dospc::MouseDriverX();
            const int y = dospc::MouseDriverY();
            watch.leftDown = true;
            watch.pressPending = inList;
            watch.pressMoved = false;
            watch.pressX = x;
            watch.pressY = y;
            if (inList) {
                if (InLegend(x, y)) watch.legendClick = true;
                watch.pressPick = RowUnder(x, y);
                watch.lastPick = {Expected::kUnknown, "", ""};
                watch.keySincePress = false;
            }
            watch.clickArmed = inList && ListIdle() && !watch.rightDown &&
                               watch.pressPick.kind == Expected::kFile;
            return;
        }
        case Action::kRelease:
            watch.lastInput = static_cast<int>(index);
            if (a.button != 0) {
                watch.rightDown = false;
                return;
            }
            if (!watch.leftDown) return;
            if (watch.clickArmed && !watch.pressMoved && ListIdle()) {
                watch.clickWaiting = true;
                watch.clickPick = watch.pressPick;
                watch.clickReleasedAt = dospc::MachinePollCount();
                Trace(("its set must appear: " + watch.clickPick.how).c_str());
            }
            watch.clickArmed = false;
            // A press dragged onto a button works it on the release.
            if (inList && InLegend(dospc::MouseDriverX(), dospc::MouseDriverY())) {
                watch.legendClick = true;
            }
            // After a key the release picks nothing of its own: Enter read
            // meanwhile picked, and the program may only be waiting for it.
            if (watch.pressPending && !watch.keySincePress) {
                watch.lastPick =
                    watch.pressMoved ? Expected{Expected::kUnknown, "", ""} : watch.pressPick;
            }
            watch.leftDown = false;
            watch.pressPending = false;
            return;
        case Action::kKey:
            watch.lastInput = static_cast<int>(index);
            if (a.key == "Ctrl+C" || a.key == "Ctrl+Z") watch.endingKeyTyped = true;
            watch.clickArmed = false;
            if (!inList) return;
            // Keys wait in the type-ahead buffer: Enter's row is the one
            // highlighted when the program reads it (OnPollRead).
            watch.lastPick = {Expected::kUnknown, "", ""};
            watch.keySincePress = true;
            return;
        case Action::kType:
        case Action::kClose:
            watch.lastInput = static_cast<int>(index);
            watch.clickArmed = false;
            if (inList) {
                watch.lastPick = {Expected::kUnknown, "", ""};
                watch.keySincePress = true;
            }
            return;
    }
}

int16_t OnPoll();
void OnPollRead();

// The program moved the pointer under a held left press. Had it read the
// press, it knows the press began elsewhere and must not take it here; if
// not, it will see the press where it put the pointer, and which row the
// hand meant cannot be told.
void OnProgramMovedPointer(int x, int y) {
    if (!watch.leftDown || !watch.pressPending || (x == watch.pressX && y == watch.pressY)) return;
    if ((toolkit::MouseButtons & 1) == 0) {
        watch.pressMoved = true;
        watch.clickArmed = false;
    }
}

Baseline Resources() {
    Baseline b;
    b.taken = true;
    b.saveDepth = toolkit::SaveDepth;
    for (int i = 1; i <= toolkit::kSavedAreaSlots; ++i) {
        if (toolkit::SavedAreas[i].free == 0) ++b.usedSlots;
    }
    b.farBlocks = dospc::FarBlocksInUse();
    if (watch.run->emsKb > 0) toolkit::GetEMSHandleCount(&b.emsHandles);
    b.showCount = toolkit::MouseShowCount;
    return b;
}

void OnSelectorStarting() {
    Trace("selector starting");
    // The toolkit's start clears the hooks.
    toolkit::PrePollHook = OnPoll;
    toolkit::PostPollHook = OnPollRead;
    const Baseline now = Resources();
    if (!watch.baseline.taken) {
        watch.baseline = now;
    } else {
        auto same = [&](const char* what, long found, long expected) {
            if (found != expected) {
                Finding(std::string("back at the file selector, ") + what + " is " +
                        std::to_string(found) + ", was " + std::to_string(expected));
            }
        };
        same("the saved-area depth", now.saveDepth, watch.baseline.saveDepth);
        same("the count of saved areas", now.usedSlots, watch.baseline.usedSlots);
        same("the count of far blocks", static_cast<long>(now.farBlocks),
             static_cast<long>(watch.baseline.farBlocks));
        same("the count of expanded-memory handles", now.emsHandles, watch.baseline.emsHandles);
        same("the mouse show count", now.showCount, watch.baseline.showCount);
    }
    watch.selectorUp = true;
    watch.escInSelector = false;
    watch.legendClick = false;
    watch.lastPick = {};
    watch.pressPending = false;
    watch.capturePending = true;
    watch.clickArmed = false;
    watch.clickWaiting = false;
    watch.listDepth = 0;
}

void OnSheetShown(const std::string& path) {
    Trace(("sheet " + path).c_str());
    toolkit::PrePollHook = OnPoll;
    toolkit::PostPollHook = OnPollRead;
    ++watch.sheets;
    watch.clickArmed = false;
    watch.clickWaiting = false;
    const bool fromSelector = watch.selectorUp;
    watch.pickedScreen = watch.freshScreen;
    watch.pickedList = watch.freshList;
    watch.selectorUp = false;
    watch.sheetUp = true;
    const std::string name = std::filesystem::path(path).filename().string();
    if (!fromSelector) {
        const std::string wanted = std::filesystem::path(watch.run->start.path).filename().string();
        if (watch.run->start.kind != tilvane::StartRequest::Kind::kSet || watch.sheets != 1 ||
            name != wanted) {
            Finding("the sheet of " + path + " appeared with no selector before it");
        }
        return;
    }
    Expected e = watch.lastPick;
    if (watch.pressPending && !watch.pressMoved && !watch.keySincePress) e = watch.pressPick;
    switch (e.kind) {
        case Expected::kNone:
            Finding("the sheet of " + path +
                    " appeared, but no click or key in this file selector picked a set");
        case Expected::kNoRow:
            Finding("the sheet of " + path + " appeared after " + e.how);
        case Expected::kFile:
            if (name != e.name) {
                Finding("the sheet of " + path + " appeared after " + e.how + ", which shows " +
                        e.name);
            }
            break;
        case Expected::kUnknown:
            break;
    }
}

void OnSheetLeft() {
    Trace("sheet left");
    watch.sheetUp = false;
    watch.sheetWasLeft = true;
}

// After a sheet, the selector's first drawing against the one the set was
// picked from, when both list the same files.
void CompareWithPicked() {
    if (watch.pickedScreen.empty() || watch.pickedList != watch.freshList) return;
    for (size_t i = 0; i < watch.freshScreen.size(); ++i) {
        if (!Same(watch.freshScreen[i], watch.pickedScreen[i])) {
            Finding("after the sheet, the file selector differs at (" +
                    std::to_string(i % dospc::kScreenWidth) + ", " +
                    std::to_string(i / dospc::kScreenWidth) +
                    ") from the one the set was picked in");
        }
    }
}

// What the program read, each time it changes.
void TraceRead() {
    static std::string last;
    const std::string now = "buttons " + std::to_string(toolkit::MouseButtons) + " at (" +
                            std::to_string(toolkit::MouseX) + ", " +
                            std::to_string(toolkit::MouseY) + "), key " +
                            std::to_string(toolkit::KeyHit) + ":" +
                            std::to_string(toolkit::KeyChar) + ":" +
                            std::to_string(toolkit::KeyKind);
    if (now != last) std::fprintf(stderr, "  [read %s]\n", now.c_str());
    last = now;
}

void OnPollRead() {
    if (std::getenv("FUZZ_TRACE") != nullptr) TraceRead();
    if (!watch.selectorUp || !RowsShown() || toolkit::KeyHit == 0) return;
    if (toolkit::KeyChar == '\r') {
        watch.lastPick = HighlightedRow();
        watch.keySincePress = true;
    }
    // Keys typed ahead count where the program reads them.
    if (toolkit::KeyKind == toolkit::kKeyEsc) watch.escInSelector = true;
}

int16_t OnPoll() {
    if (watch.capturePending && RowsShown()) {
        watch.capturePending = false;
        watch.listDepth = toolkit::SaveDepth;
        watch.freshScreen = test_support::ShownSnapshot();
        watch.freshList = Listed();
        if (watch.sheetWasLeft) CompareWithPicked();
        watch.sheetWasLeft = false;
    }
    if (dospc::ScriptUsedUp()) {
        if (watch.usedUpAtPoll == 0) watch.usedUpAtPoll = dospc::MachinePollCount();
        // Time enough for the last action to show, then the run is over.
        if (dospc::MachinePollCount() > watch.usedUpAtPoll + 400) {
            CheckClickOpened();
            throw EndOfRun{};
        }
    }
    return 0;
}

using test_support::ExitCalled;

// What the program's end says about the run.
void CheckEnd(bool returned, int status) {
    const Run& run = *watch.run;
    const Action* last = watch.lastInput >= 0 ? &run.actions[watch.lastInput] : nullptr;
    if (std::getenv("FUZZ_TRACE") != nullptr) {
        const toolkit::Rect& l = watch.dialog.legend;
        std::fprintf(stderr,
                     "  [end: last input %d, esc %d, legend click %d; legend %d %d %d %d]\n",
                     watch.lastInput, watch.escInSelector, watch.legendClick, l.left, l.top,
                     l.right, l.bottom);
    }
    if (returned) {
        if (status != 0) Finding("the program returned status " + std::to_string(status));
        // The end waits for the left button's release, so later inputs may
        // come first: Esc or a press on the buttons since this selector
        // started is the cause.
        if (!watch.escInSelector && !watch.legendClick) {
            Finding("the program ended, but not by Esc or the buttons of the file selector");
        }
        return;
    }
    if (status == dospc::kScriptEndedStatus && dospc::ScriptUsedUp()) return;
    if (status == 0 && ((last != nullptr && last->kind == Action::kClose) || watch.endingKeyTyped)) {
        return;
    }
    Finding("the program ended with status " + std::to_string(status) + " after action " +
            std::to_string(watch.lastInput));
}

bool seamWatching = false;

}  // namespace

// ---- The seam ----------------------------------------------------------------
// Linked in by the linker's --wrap (viewer_fuzz_seam.cmake), for this target
// only: each call of the viewer or the dialog to these functions reaches the
// watcher first, and __real_ is the program's own.

extern "C" {
void __real__ZN7toolkit10SelectFileEPKcS1_ssPNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES8_S1_hhhhhPNS_8FileListEPsSB_(
    const char*, const char*, int16_t, int16_t, std::string*, std::string*, const char*, uint8_t,
    uint8_t, uint8_t, uint8_t, uint8_t, toolkit::FileList*, int16_t*, int16_t*);
void __real__ZN7toolkit16OpenFileListViewEssPNS_4MenuEPNS_8FileListEPKcS5_hsPNS_4RectEPNS_9ScrollBarE(
    int16_t, int16_t, toolkit::Menu*, toolkit::FileList*, const char*, const char*, uint8_t,
    int16_t, toolkit::Rect*, toolkit::ScrollBar*);
void __real__ZN7toolkit13DrawKeyLegendEPKNS_4RectEPNS_4MenuEhhh(const toolkit::Rect*,
                                                                toolkit::Menu*, uint8_t, uint8_t,
                                                                uint8_t);
void __real__ZN7tilvane13DrawTileSheetEv();
int16_t __real__ZN7tilvane8PickTileEv();

// toolkit::SelectFile: the selector starts; once it returns its rows are gone.
void __wrap__ZN7toolkit10SelectFileEPKcS1_ssPNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES8_S1_hhhhhPNS_8FileListEPsSB_(
    const char* line1, const char* line2, int16_t x, int16_t y, std::string* filespec,
    std::string* path, const char* filter, uint8_t multiple, uint8_t filespecOn, uint8_t pathOn,
    uint8_t sortOn, uint8_t options, toolkit::FileList* list, int16_t* chosen, int16_t* ticks) {
    if (seamWatching) OnSelectorStarting();
    struct RowsGone {
        ~RowsGone() { watch.dialog = {}; }
    } rowsGone;
    __real__ZN7toolkit10SelectFileEPKcS1_ssPNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES8_S1_hhhhhPNS_8FileListEPsSB_(
        line1, line2, x, y, filespec, path, filter, multiple, filespecOn, pathOn, sortOn, options,
        list, chosen, ticks);
}

// toolkit::OpenFileListView: the dialog lays out its list in its rows' menu.
void __wrap__ZN7toolkit16OpenFileListViewEssPNS_4MenuEPNS_8FileListEPKcS5_hsPNS_4RectEPNS_9ScrollBarE(
    int16_t x, int16_t y, toolkit::Menu* menu, toolkit::FileList* list, const char* line1,
    const char* line2, uint8_t save, int16_t rows, toolkit::Rect* box, toolkit::ScrollBar* bar) {
    __real__ZN7toolkit16OpenFileListViewEssPNS_4MenuEPNS_8FileListEPKcS5_hsPNS_4RectEPNS_9ScrollBarE(
        x, y, menu, list, line1, line2, save, rows, box, bar);
    watch.dialog.rows = menu;
    watch.dialog.list = list;
}

// toolkit::DrawKeyLegend: the strip of the dialog's buttons.
void __wrap__ZN7toolkit13DrawKeyLegendEPKNS_4RectEPNS_4MenuEhhh(const toolkit::Rect* listBox,
                                                                toolkit::Menu* legend,
                                                                uint8_t multiple, uint8_t options,
                                                                uint8_t save) {
    __real__ZN7toolkit13DrawKeyLegendEPKNS_4RectEPNS_4MenuEhhh(listBox, legend, multiple, options,
                                                               save);
    watch.dialog.legend = legend->box;
}

// tilvane::DrawTileSheet: the first drawing since the sheet was left shows
// a set.
void __wrap__ZN7tilvane13DrawTileSheetEv() {
    __real__ZN7tilvane13DrawTileSheetEv();
    if (seamWatching && !watch.sheetUp) OnSheetShown(tilvane::TileSetPath);
}

// tilvane::PickTile: 1 when the sheet is left.
int16_t __wrap__ZN7tilvane8PickTileEv() {
    const int16_t left = __real__ZN7tilvane8PickTileEv();
    if (seamWatching && left == 1) OnSheetLeft();
    return left;
}
}

// A run that ends by Ctrl+C, Ctrl+Z, a closed window or the end of its
// script leaves through dospc::exit, as the real program does: the blocks
// the dialogs held then stay, as a DOS program's do when it ends. Those are
// no leaks; the far heap's count at every selector start is the check of
// the program's own giving back.
extern "C" int __lsan_is_turned_off() {
    return 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Run run = Decode(data, size);
    if (std::getenv("FUZZ_TRACE") != nullptr) {
        std::fprintf(stderr, "start %d %s, EMS %u KB\n%s", static_cast<int>(run.start.kind),
                     run.start.path.c_str(), run.emsKb, run.script.c_str());
    }
    dospc::Script script;
    std::string error;
    Check(dospc::ParseScript(run.script, "viewer_fuzz", &script, &error), "a script line");
    Check(script.actions.size() == run.actions.size(), "the script's actions",
          static_cast<long>(script.actions.size()), static_cast<long>(run.actions.size()));

    const fuzz_support::InFolder inSets(SetsFolder());
    test_support::PcOptions options;
    options.ems_kb = run.emsKb;
    options.mute = true;
    test_support::PowerOnHeadless(options, "tilvane");
    dospc::ScriptStart(std::move(script));
    watch = Watch{};
    watch.run = &run;
    dospc::SetScriptFiredHook(OnActionFired);
    // A headless run has no window for the machine's own hook to move.
    dospc::SetMouseMoveHook(OnProgramMovedPointer);
    seamWatching = true;

    try {
        CheckEnd(true, tilvane::RunTilvane(run.start));
    } catch (const ExitCalled& exit) {
        CheckEnd(false, exit.status);
    } catch (const EndOfRun&) {
    }
    toolkit::PrePollHook = nullptr;
    toolkit::PostPollHook = nullptr;
    dospc::SetScriptFiredHook(nullptr);
    dospc::SetMouseMoveHook(nullptr);
    seamWatching = false;
    // Whatever the run left open goes back, so that nothing leaks into the next.
    if (dospc::GraphicsActive()) {
        try {
            toolkit::GM_close();
        } catch (const ExitCalled&) {
        }
    }
    toolkit::FreeFileList(&tilvane::Files);
    // The set's load record goes at the next power-on.
    test_support::FreeTileBuffers();
    return 0;
}
