#include "viewer/sheet.h"

#include <cstdlib>

#include "dospc/graphics/graphics.h"
#include "toolkit/core/input.h"
#include "toolkit/mouse/mouse.h"
#include "toolkit/shared/input.h"
#include "toolkit/shared/narrow.h"
#include "viewer/loader.h"

namespace tilvane {
namespace {

constexpr int16_t kLeftButton = 0;
constexpr int16_t kRightButton = 1;
constexpr int16_t kRightButtonAlone = 2;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kSpace = ' ';
constexpr int kLabelFontSize = 2;
constexpr int kLabelX = 280;
constexpr int kNameLabelY = 380;
constexpr int kNameY = 410;

// What a key means on the sheet and in the magnified view.
enum class SheetKey { kNone, kEsc, kEnterOrSpace };

// The sheet is worked with the mouse, but Ctrl-C and Ctrl-Z must still end
// the program in order, as at every other wait: the toolkit's poll handles
// those. Esc goes back, as a button does; Enter and Space close the
// magnified view. Any other key means nothing here and is dropped.
SheetKey PollKeys() {
    toolkit::PollInput();
    if (toolkit::KeyHit == 0) return SheetKey::kNone;
    toolkit::KeyHit = 0;
    if (toolkit::KeyKind == toolkit::kKeyEsc) return SheetKey::kEsc;
    if (toolkit::KeyChar == kEnter || toolkit::KeyChar == kSpace) return SheetKey::kEnterOrSpace;
    return SheetKey::kNone;
}

int16_t PollButtons() {
    PollKeys();
    return toolkit::MouseButtons;
}

// The driver counts every press until it is asked; a count left over would
// be taken by the file selector as a press of its own.
void ForgetPresses() {
    ButtonPress forgotten;
    for (const int16_t button : {kLeftButton, kRightButton}) {
        toolkit::GetButtonPress(button, &forgotten.state, &forgotten.count, &forgotten.x,
                                &forgotten.y);
    }
}

// A left press that leaves the sheet, or one held while Esc does, must not
// reach the file selector: still held when the selector is drawn, it would
// be taken as a pick of the row under the pointer. The right button alone
// is no pick there, and leaves at once.
void LeaveSheetOnceReleased() {
    while (PollButtons() != 0) {
    }
    ForgetPresses();
    toolkit::HideMouse();
}

// The graphics library takes an image's size from its first two words. An
// odd or short file can leave words there that describe more than the
// buffer holds; such a tile is left out rather than drawn from the memory
// beyond its buffer.
bool ImageFitsBuffer(const tileset::TileImage* image) {
    const uint8_t* b = image->bytes;
    const int64_t width = (b[0] | b[1] << 8) + 1;
    const int64_t height = (b[2] | b[3] << 8) + 1;
    const int64_t bytes = 6 + (width + 7) / 8 * 4 * height;
    return bytes <= tileset::kImageBytes;
}

void DrawTile(int x, int y, int tile) {
    const tileset::TileImage* image = TileSet.tiles[tile];
    if (ImageFitsBuffer(image)) dospc::putimage(x, y, image, dospc::COPY_PUT);
}

void MagnifyTile(int tile) {
    toolkit::HideMouse();
    dospc::clearviewport();
    DrawTile(0, 0, tile);
    for (int r = 0; r < tileset::kTileHeight; ++r) {
        for (int m = 0; m < kMagnifiedColumns; ++m) {
            const int colour = static_cast<int>(dospc::getpixel(m, r));
            dospc::setfillstyle(dospc::SOLID_FILL, colour);
            const int left = kMagnifiedLeft + kMagnifiedPitch * m;
            const int top = kMagnifiedPitch * r;
            dospc::bar(left, top, left + kMagnifiedPitch - 2, top + kMagnifiedPitch - 2);
        }
    }
    // The press that picked the tile may still be held: it must end before
    // a press can dismiss the view. Esc, Enter and Space dismiss it at once.
    bool released = false;
    while (PollKeys() == SheetKey::kNone) {
        if (toolkit::MouseButtons == 0) {
            released = true;
        } else if (released) {
            break;
        }
    }
    dospc::clearviewport();
}

}  // namespace

int16_t LabelColour() {
    const PaletteLevels& background = LastLoad.palette[0];
    int16_t best = tileset::kColourCount - 1;
    int best_distance = -1;
    for (int16_t j = tileset::kColourCount - 1; j >= 1; --j) {
        const PaletteLevels& levels = LastLoad.palette[j];
        const int distance = std::abs(levels.red - background.red) +
                             std::abs(levels.green - background.green) +
                             std::abs(levels.blue - background.blue);
        if (distance > best_distance) {
            best = j;
            best_distance = distance;
        }
    }
    return best;
}

void DrawTileSheet() {
    for (const SheetPlace& place : kSheetPlaces) {
        DrawTile(place.x, place.y, place.tile);
        TileRects[place.tile] = {place.x, place.y, toolkit::Narrow(place.x + kHitWidth),
                                 toolkit::Narrow(place.y + kHitHeight)};
    }
    dospc::settextstyle(dospc::TRIPLEX_FONT, dospc::HORIZ_DIR, kLabelFontSize);
    // Whatever the set's palette, the labels must show on the cleared
    // screen; stroked letters drawn in XOR would lose the pixels where
    // their strokes meet.
    dospc::settextjustify(dospc::LEFT_TEXT, dospc::TOP_TEXT);
    dospc::setwritemode(dospc::COPY_PUT);
    dospc::setcolor(LabelColour());
    dospc::outtextxy(kLabelX, kNameLabelY, "Set Name:");
    dospc::outtextxy(kLabelX, kNameY, TileSet.name);
}

int16_t TileAtPoint(toolkit::Rect* const* table, int16_t x, int16_t y, int16_t n) {
    for (int16_t i = 0; i < n; ++i) {
        const toolkit::Rect& r = *table[i];
        if (r.left < x && x < r.right && r.top < y && y < r.bottom) return toolkit::Narrow(i + 1);
    }
    return 0;
}

int16_t PickTile() {
    toolkit::ShowMouse();
    ButtonPress& press = SheetPress;
    // Only to clear the driver's count: a press made before the sheet was
    // shown is no pick.
    toolkit::GetButtonPress(kLeftButton, &press.state, &press.count, &press.x, &press.y);
    int16_t tile = 0;
    for (;;) {
        toolkit::GetButtonPress(kLeftButton, &press.state, &press.count, &press.x, &press.y);
        if (press.state == kRightButtonAlone) {
            ForgetPresses();
            toolkit::HideMouse();
            return 1;
        }
        if (press.count > 0) {
            tile = TileAtPoint(TileRectPtrs, press.x, press.y, tileset::kTileCount);
            if (tile == 0) {
                LeaveSheetOnceReleased();
                return 1;
            }
            break;
        }
        if (PollKeys() == SheetKey::kEsc) {
            LeaveSheetOnceReleased();
            return 1;
        }
    }
    MagnifyTile(tile - 1);
    return 0;
}

}  // namespace tilvane
