// Geometry and colours of the picture in the window, and when to present it.
#pragma once

#include <array>
#include <cstdint>

#include "dospc/graphics/graphics.h"

namespace dospc {

// A rectangle in drawable (output) pixels.
struct PictureRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const PictureRect&) const = default;
};

// The picture scaled by the largest whole number that fits the drawable and
// centred. A drawable smaller than the picture gets the largest size of the
// same aspect instead, so the picture never disappears.
PictureRect FitPicture(int drawable_width_px, int drawable_height_px);

// A pointer position mapped onto the screen: the pixel under it, clamped to
// the screen, and whether it was over the picture at all.
struct PicturePoint {
    int x = 0;
    int y = 0;
    bool inside = false;

    bool operator==(const PicturePoint&) const = default;
};

// Maps a pointer position in window coordinates (what SDL reports for the
// mouse) onto the picture drawn by FitPicture. The window and the drawable
// differ in size on HiDPI displays.
PicturePoint WindowToPicture(int window_width, int window_height, int drawable_width_px,
                             int drawable_height_px, int pointer_x, int pointer_y);

// The way back: the window position over the middle of screen pixel (x, y),
// one that WindowToPicture maps onto that pixel wherever one exists (a
// picture shrunk below its size leaves some pixels without one).
struct WindowPoint {
    int x = 0;
    int y = 0;

    bool operator==(const WindowPoint&) const = default;
};
WindowPoint PictureToWindow(int window_width, int window_height, int drawable_width_px,
                            int drawable_height_px, int x, int y);

// 6-bit VGA levels to an opaque ARGB8888 pixel.
uint32_t ArgbForLevels(Rgb6 levels);

// The 16 colours as pixel values of the target (ARGB8888, or a window
// surface's own format).
using Palette16 = std::array<uint32_t, 16>;

// The pixels a picture is drawn into: a window surface's memory.
struct PixelTarget {
    uint8_t* pixels = nullptr;
    int pitch = 0;
    int bytes_per_pixel = 4;  // 1 to 4; a pixel is the palette value's low bytes
};

// Draws screen rows [first_row, end_row) of kScreenWidth * kScreenHeight
// colour indices into `rect` of the target, nearest-neighbour, and returns
// the target rows they cover. Only those rows are written.
struct RowSpan {
    int first = 0;
    int end = 0;

    bool operator==(const RowSpan&) const = default;
};
RowSpan DrawScaledRows(const uint8_t* indices, const Palette16& palette, PictureRect rect,
                       int first_row, int end_row, const PixelTarget& target);

// The part of `rect` that screen columns [first_column, end_column) and
// rows [first_row, end_row) cover, in target pixels.
PictureRect ScaledArea(PictureRect rect, int first_column, int end_column, int first_row,
                       int end_row);

// A stretch of screen rows that changed between two frames, with the
// columns [left, right_end) where any of them changed.
struct ChangedBand {
    int first_row = 0;
    int end_row = 0;
    int left = 0;
    int right_end = 0;

    bool operator==(const ChangedBand&) const = default;
};

// The changed parts of a frame: a caret's blink is a few rows of one band,
// so presenting it sends a few pixels instead of the whole window. Rows up
// to kBandJoinRows apart share a band; more bands than fit are joined into
// the last one.
struct ChangedBands {
    static constexpr int kMaxBands = 16;
    static constexpr int kBandJoinRows = 8;
    int count = 0;
    std::array<ChangedBand, kMaxBands> bands{};
};
ChangedBands FindChangedBands(const uint8_t* before, const uint8_t* after);

// When to present a changed screen. Frames are paced from the end of the
// last present, and a slow present (a software renderer, a large window, a
// remote display) makes the next one wait longer, so presenting keeps to a
// small share of the time however long one present takes: while the program
// draws, at most a quarter; while it waits and the picture keeps changing
// (the pointer moves), at most half.
class FramePacer {
   public:
    static constexpr uint64_t kFrameIntervalUs = 1'000'000 / 60;
    // While the program is busy, at most 1 / (1 + this) of the time presents.
    static constexpr uint64_t kBusyGapPerPresentTime = 3;

    // Whether a present is due now. `screen_changed`: the screen differs from
    // the frame shown; `idle`: the program waits for input.
    bool Due(uint64_t now_us, bool screen_changed, bool idle) const;
    // `idle`: the program was waiting for input, so the frame is complete.
    void Presented(uint64_t start_us, uint64_t end_us, bool idle);
    // The program waits for input, and the frame shown is the screen.
    void Waited(uint64_t now_us);
    // How long an idle host may wait for events: at most `limit_ms`, less
    // when a changed screen must be shown sooner.
    uint32_t IdleWaitMs(uint64_t now_us, bool screen_changed, uint32_t limit_ms) const;

   private:
    uint64_t IdleGapUs() const;
    uint64_t BusyGapUs() const;
    uint64_t SinceLastEndUs(uint64_t now_us) const;

    bool presented_ = false;
    uint64_t last_end_us_ = 0;
    uint64_t last_cost_us_ = 0;
    bool last_busy_ = false;
    // The stretch of waits with the frame up to date since the last present.
    bool quiet_ = false;
    uint64_t quiet_from_us_ = 0;
    uint64_t quiet_to_us_ = 0;
};

}  // namespace dospc
