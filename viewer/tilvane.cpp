#include "viewer/tilvane.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "dospc/dos/dos.h"
#include "dospc/graphics/graphics.h"
#include "toolkit/core/graphics.h"
#include "toolkit/core/input.h"
#include "toolkit/filesel/scrollbar.h"
#include "toolkit/filesel/selectfile.h"
#include "toolkit/mouse/mouse.h"
#include "toolkit/widgets/message.h"
#include "viewer/loader.h"
#include "viewer/sheet.h"

namespace tilvane {
namespace {

constexpr int kTitleSize = 8;
constexpr int kTitleX = 100;
constexpr int kTitleY = 0;
constexpr int kCreditSize = 4;
constexpr int kCreditX = 45;
constexpr int kCreditY = 80;
constexpr int kTitleColour = 15;

constexpr int16_t kSelectorX = 80;
constexpr int16_t kSelectorY = 180;
constexpr int16_t kLeftButtonAlone = 1;

constexpr char kCannotOpen[] = "Cannot open ";
constexpr char kNotTileSet[] = "Not a tile set: ";

// The 16 colours the VGA shows at start-up, in 6-bit levels (red, green,
// blue), colour 0 first.
constexpr uint8_t kStartColours[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

void CheckForVga() {
    int driver = dospc::DETECT;
    int mode = 0;
    dospc::detectgraph(&driver, &mode);
    if (driver == dospc::VGA || driver == dospc::IBM8514) return;
    dospc::clrscr();
    dospc::clrscr();
    std::printf("\n\nTilvane 2.0 doesn't see a VGA card in your computer!\n");
    std::printf("If you're sure that you have a VGA graphics card properly installed,\n");
    std::printf("press 't' to try running Quorel anyway.  Otherwise, press any other\n");
    std::printf("key to return to DOS.\n\n");
    std::fflush(stdout);
    const int key = dospc::getch();
    if (key != 't' && key != 'T') dospc::exit(kNoVgaStatus);
}

void TakeTileBuffers() {
    for (tileset::TileImage*& tile : TileSet.tiles) {
        tile = static_cast<tileset::TileImage*>(dospc::farmalloc(sizeof(tileset::TileImage)));
        if (tile == nullptr) {
            dospc::clrscr();
            std::printf("Insufficient memory!!\n\n");
            dospc::exit(kNoMemoryStatus);
        }
        // Until a file fills it, a tile is an empty picture of its size, not
        // whatever the heap held: a short first file keeps it.
        std::memset(tile->bytes, 0, sizeof tile->bytes);
        tile->bytes[0] = tileset::kTileWidth - 1;
        tile->bytes[2] = tileset::kTileHeight - 1;
    }
}

// Closing the window ends the run as Ctrl-C does: saved areas back, the
// mouse hidden, graphics mode left.
void CloseOnRequest() {
    if (dospc::GraphicsActive()) toolkit::GM_close();
}

// The prefix and the path in the glyphs the file list shows names in; a
// path too long for the message box loses its start, so the file's own name
// stays in view.
std::string NamingText(const std::string& prefix, const std::string& path) {
    std::string shown = toolkit::ShownText(path);
    const size_t room = static_cast<size_t>(toolkit::MessageRoom()) - prefix.size();
    if (shown.size() > room) shown = "..." + shown.substr(shown.size() - (room - 3));
    return prefix + shown;
}

void ShowNamingMessage(const std::string& text) {
    toolkit::ShowMouse();
    toolkit::ShowMessage(text.c_str());
    toolkit::HideMouse();
}

// After a load: false, with the message shown, when nothing was loaded
// (the file gone since it was listed, or not a set); the previous set stays.
bool Loaded() {
    if (LastLoad.opened == 0) {
        ShowNamingMessage(CannotOpenText(TileSetPath));
        return false;
    }
    if (LastLoad.notTileSet != 0) {
        ShowNamingMessage(NotTileSetText(TileSetPath));
        return false;
    }
    return true;
}

// The picked file's full name: the directory as the selector used it and
// the file's name as the directory holds it.
bool PickedFile() {
    // The folder keeps its trimmed form for the next selector as well.
    SelectorPath = toolkit::TrimmedPath(SelectorPath.c_str());
    if (ChosenEntry < 1 || ChosenEntry > Files.count) return false;
    TileSetPath = toolkit::EntryFileName(SelectorPath.c_str(), &Files, ChosenEntry);
    return true;
}

// A set's colours stay in the registers after its sheet; an all-black set
// would leave the title and the selector invisible.
void SetStartColours() {
    for (int j = 0; j < 16; ++j) {
        dospc::setpalette(j, j);
        dospc::setrgbpalette(j, kStartColours[j][0], kStartColours[j][1], kStartColours[j][2]);
    }
}

void ShowSheetUntilLeft() {
    DrawTileSheet();
    while (PickTile() != 1) DrawTileSheet();
}

}  // namespace

std::string CannotOpenText(const std::string& path) {
    return NamingText(kCannotOpen, path);
}

std::string NotTileSetText(const std::string& path) {
    return NamingText(kNotTileSet, path);
}

void StartTilvane() {
    dospc::registerbgidriver(&dospc::EGAVGA_driver);
    dospc::registerbgifont(&dospc::triplex_font);
    dospc::registerbgifont(&dospc::gothic_font);
    dospc::registerbgifont(&dospc::small_font);
    CheckForVga();
    TakeTileBuffers();
    toolkit::GM_open();
    dospc::SetCloseHandler(CloseOnRequest);
    toolkit::SetScrollBarColours(0);
    toolkit::OpenMouse("");
    for (int i = 0; i < tileset::kTileCount; ++i) TileRectPtrs[i] = &TileRects[i];
    SelectorPath.clear();
}

void DrawTitleScreen() {
    dospc::settextjustify(dospc::LEFT_TEXT, dospc::TOP_TEXT);
    dospc::settextstyle(dospc::TRIPLEX_FONT, dospc::HORIZ_DIR, kTitleSize);
    dospc::setcolor(kTitleColour);
    dospc::outtextxy(kTitleX, kTitleY, kTitle);
    dospc::settextstyle(dospc::TRIPLEX_FONT, dospc::HORIZ_DIR, kCreditSize);
    dospc::outtextxy(kCreditX, kCreditY, kCredit);
    dospc::settextstyle(dospc::DEFAULT_FONT, dospc::HORIZ_DIR, 1);
}

int RunMainLoop() {
    // Started where no sets are (a desktop's menu starts it in the home
    // folder), the first dialog still offers Path and Filespec.
    bool firstDialog = true;
    do {
        toolkit::HideMouse();
        dospc::clearviewport();
        SetStartColours();
        DrawTitleScreen();
        toolkit::ShowMouse();
        TileSetPath.clear();
        dospc::settextstyle(dospc::DEFAULT_FONT, dospc::HORIZ_DIR, 1);
        dospc::setwritemode(dospc::XOR_PUT);
        dospc::setcolor(0);
        toolkit::ShowMouse();
        toolkit::OptionsAtEmptyStart = firstDialog ? 1 : 0;
        firstDialog = false;
        toolkit::SelectFile("Select file:", "", kSelectorX, kSelectorY, &SelectorSpec,
                            &SelectorPath, "", 0, 0, 1, 1, 1, &Files, &ChosenEntry, &TickedEntries);
        // The click that closed the selector must be over.
        toolkit::WaitWhileButtons(kLeftButtonAlone);
        toolkit::HideMouse();
        const bool picked = TickedEntries > 0 && PickedFile();
        toolkit::FreeFileList(&Files);
        if (!picked) continue;
        LoadTileSet();
        if (!Loaded()) continue;
        ShowSheetUntilLeft();
    } while (TickedEntries > 0);
    dospc::closegraph();
    return 0;
}

namespace {

// From the title screen straight to the set named on the command line, as
// if the selector had picked it.
void ShowStartSet(const std::string& path) {
    toolkit::HideMouse();
    dospc::clearviewport();
    DrawTitleScreen();
    toolkit::ShowMouse();
    TileSetPath = path;
    toolkit::HideMouse();
    LoadTileSet();
    if (!Loaded()) return;
    ShowSheetUntilLeft();
}

}  // namespace

int RunTilvane(const StartRequest& start) {
    StartTilvane();
    SelectorPath = SelectorPathFor(start);
    if (start.kind == StartRequest::Kind::kSet) ShowStartSet(start.path);
    return RunMainLoop();
}

}  // namespace tilvane
