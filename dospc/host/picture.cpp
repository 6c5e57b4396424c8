// Where the picture sits in the window and how it is pixelled.
#include "dospc/host/private/picture.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace dospc {
namespace {

// Floor division, also for positions left of or above the picture.
int FloorDiv(int64_t numerator, int64_t denominator) {
    int64_t quotient = numerator / denominator;
    if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0))) {
        --quotient;
    }
    return static_cast<int>(quotient);
}

uint32_t Level8(uint8_t level6) {
    return (uint32_t{level6 & 0x3Fu} * 255 + 31) / 63;
}

// The first of `size` target pixels whose source (of `source_size`) is at
// or after `source`: target pixel t shows source pixel t * source_size / size.
int FirstTargetOf(int source, int size, int source_size) {
    return static_cast<int>((int64_t{source} * size + source_size - 1) / source_size);
}

// One target row of a screen row: each source pixel fills the target
// columns [starts[x], starts[x + 1]).
template <typename Pixel>
void FillRow(const uint8_t* source, const Palette16& palette, const int* starts, uint8_t* row) {
    for (int x = 0; x < kScreenWidth; ++x) {
        const auto value = static_cast<Pixel>(palette[source[x] & 0x0F]);
        for (int t = starts[x]; t < starts[x + 1]; ++t) {
            std::memcpy(row + static_cast<std::ptrdiff_t>(t) * sizeof(Pixel), &value,
                        sizeof(Pixel));
        }
    }
}

// Three bytes a pixel: the value's low bytes, as SDL packs them.
void FillRow24(const uint8_t* source, const Palette16& palette, const int* starts, uint8_t* row) {
    for (int x = 0; x < kScreenWidth; ++x) {
        const uint32_t value = palette[source[x] & 0x0F];
        for (int t = starts[x]; t < starts[x + 1]; ++t) {
            for (int i = 0; i < 3; ++i) {
                row[t * 3 + i] = static_cast<uint8_t>(value >> (8 * i));
            }
        }
    }
}

}  // namespace

PictureRect FitPicture(int drawable_width_px, int drawable_height_px) {
    const int width = std::max(drawable_width_px, 1);
    const int height = std::max(drawable_height_px, 1);
    const int scale = std::min(width / kScreenWidth, height / kScreenHeight);
    PictureRect rect;
    if (scale >= 1) {
        rect.width = kScreenWidth * scale;
        rect.height = kScreenHeight * scale;
    } else if (int64_t{width} * kScreenHeight <= int64_t{height} * kScreenWidth) {
        rect.width = width;
        rect.height = std::max(width * kScreenHeight / kScreenWidth, 1);
    } else {
        rect.height = height;
        rect.width = std::max(height * kScreenWidth / kScreenHeight, 1);
    }
    rect.x = (width - rect.width) / 2;
    rect.y = (height - rect.height) / 2;
    return rect;
}

PicturePoint WindowToPicture(int window_width, int window_height, int drawable_width_px,
                             int drawable_height_px, int pointer_x, int pointer_y) {
    const PictureRect rect = FitPicture(drawable_width_px, drawable_height_px);
    // The first drawable pixel under the pointer's window pixel.
    const int drawable_x =
        FloorDiv(int64_t{pointer_x} * drawable_width_px, std::max(window_width, 1));
    const int drawable_y =
        FloorDiv(int64_t{pointer_y} * drawable_height_px, std::max(window_height, 1));
    const int x = FloorDiv(int64_t{drawable_x - rect.x} * kScreenWidth, rect.width);
    const int y = FloorDiv(int64_t{drawable_y - rect.y} * kScreenHeight, rect.height);
    PicturePoint point;
    point.inside = x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
    point.x = std::clamp(x, 0, kScreenWidth - 1);
    point.y = std::clamp(y, 0, kScreenHeight - 1);
    return point;
}

WindowPoint PictureToWindow(int window_width, int window_height, int drawable_width_px,
                            int drawable_height_px, int x, int y) {
    const PictureRect rect = FitPicture(drawable_width_px, drawable_height_px);
    const int window_w = std::max(window_width, 1);
    const int window_h = std::max(window_height, 1);
    const int drawable_w = std::max(drawable_width_px, 1);
    const int drawable_h = std::max(drawable_height_px, 1);
    const int drawable_x = rect.x + FloorDiv(int64_t{2 * x + 1} * rect.width, 2 * kScreenWidth);
    const int drawable_y = rect.y + FloorDiv(int64_t{2 * y + 1} * rect.height, 2 * kScreenHeight);
    const WindowPoint guess{FloorDiv(int64_t{drawable_x} * window_w, drawable_w),
                            FloorDiv(int64_t{drawable_y} * window_h, drawable_h)};
    // Rounding between window and drawable pixels may land one off.
    for (const int dy : {0, 1, -1}) {
        for (const int dx : {0, 1, -1}) {
            const WindowPoint p{guess.x + dx, guess.y + dy};
            const PicturePoint back = WindowToPicture(
                window_width, window_height, drawable_width_px, drawable_height_px, p.x, p.y);
            if (back.inside && back.x == x && back.y == y) return p;
        }
    }
    return guess;
}

uint32_t ArgbForLevels(Rgb6 levels) {
    return 0xFF000000u | (Level8(levels.red) << 16) | (Level8(levels.green) << 8) |
           Level8(levels.blue);
}

RowSpan DrawScaledRows(const uint8_t* indices, const Palette16& palette, PictureRect rect,
                       int first_row, int end_row, const PixelTarget& target) {
    first_row = std::clamp(first_row, 0, kScreenHeight);
    end_row = std::clamp(end_row, first_row, kScreenHeight);
    const RowSpan span{rect.y + FirstTargetOf(first_row, rect.height, kScreenHeight),
                       rect.y + FirstTargetOf(end_row, rect.height, kScreenHeight)};
    const int bytes = std::clamp(target.bytes_per_pixel, 1, 4);
    const std::size_t row_bytes = static_cast<std::size_t>(rect.width) * bytes;
    std::array<int, kScreenWidth + 1> starts{};
    for (int x = 0; x <= kScreenWidth; ++x) {
        starts[static_cast<std::size_t>(x)] = FirstTargetOf(x, rect.width, kScreenWidth);
    }
    int drawn_source_row = -1;
    uint8_t* drawn_row = nullptr;
    for (int y = span.first; y < span.end; ++y) {
        uint8_t* row = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch +
                       static_cast<std::ptrdiff_t>(rect.x) * bytes;
        const int source_row = static_cast<int>(int64_t{y - rect.y} * kScreenHeight / rect.height);
        if (source_row == drawn_source_row) {
            // A scaled row repeats the one above it.
            std::memcpy(row, drawn_row, row_bytes);
            continue;
        }
        const uint8_t* source = indices + static_cast<std::ptrdiff_t>(source_row) * kScreenWidth;
        switch (bytes) {
            case 4:
                FillRow<uint32_t>(source, palette, starts.data(), row);
                break;
            case 3:
                FillRow24(source, palette, starts.data(), row);
                break;
            case 2:
                FillRow<uint16_t>(source, palette, starts.data(), row);
                break;
            default:
                FillRow<uint8_t>(source, palette, starts.data(), row);
                break;
        }
        drawn_source_row = source_row;
        drawn_row = row;
    }
    return span;
}

PictureRect ScaledArea(PictureRect rect, int first_column, int end_column, int first_row,
                       int end_row) {
    const int left =
        FirstTargetOf(std::clamp(first_column, 0, kScreenWidth), rect.width, kScreenWidth);
    const int right =
        FirstTargetOf(std::clamp(end_column, 0, kScreenWidth), rect.width, kScreenWidth);
    const int top =
        FirstTargetOf(std::clamp(first_row, 0, kScreenHeight), rect.height, kScreenHeight);
    const int bottom =
        FirstTargetOf(std::clamp(end_row, 0, kScreenHeight), rect.height, kScreenHeight);
    return PictureRect{rect.x + left, rect.y + top, std::max(right - left, 0),
                       std::max(bottom - top, 0)};
}

ChangedBands FindChangedBands(const uint8_t* before, const uint8_t* after) {
    ChangedBands found;
    for (int y = 0; y < kScreenHeight; ++y) {
        const uint8_t* old_row = before + static_cast<std::ptrdiff_t>(y) * kScreenWidth;
        const uint8_t* new_row = after + static_cast<std::ptrdiff_t>(y) * kScreenWidth;
        if (std::memcmp(old_row, new_row, kScreenWidth) == 0) {
            continue;
        }
        int left = 0;
        while (old_row[left] == new_row[left]) ++left;
        int right_end = kScreenWidth;
        while (old_row[right_end - 1] == new_row[right_end - 1]) --right_end;
        ChangedBand* last = found.count > 0 ? &found.bands[found.count - 1] : nullptr;
        const bool join = last != nullptr && (y - last->end_row < ChangedBands::kBandJoinRows ||
                                              found.count == ChangedBands::kMaxBands);
        if (join) {
            last->end_row = y + 1;
            last->left = std::min(last->left, left);
            last->right_end = std::max(last->right_end, right_end);
        } else {
            found.bands[found.count++] = ChangedBand{y, y + 1, left, right_end};
        }
    }
    return found;
}

// Idle, the picture may keep changing (the pointer moves, the caret blinks):
// presents then take at most half the time.
uint64_t FramePacer::IdleGapUs() const {
    return std::max(kFrameIntervalUs, last_cost_us_);
}

uint64_t FramePacer::BusyGapUs() const {
    return std::max(kFrameIntervalUs, kBusyGapPerPresentTime * last_cost_us_);
}

uint64_t FramePacer::SinceLastEndUs(uint64_t now_us) const {
    return now_us > last_end_us_ ? now_us - last_end_us_ : 0;
}

bool FramePacer::Due(uint64_t now_us, bool screen_changed, bool idle) const {
    if (!screen_changed) {
        return false;
    }
    if (!presented_) {
        return true;
    }
    if (idle) {
        // A frame shown while the program drew was half-drawn: the finished
        // screen goes out as soon as the program waits.
        return last_busy_ || SinceLastEndUs(now_us) >= IdleGapUs();
    }
    // The first drawing after a quiet spell of a frame or more goes out at
    // once: a program that draws a stand-by message and then computes
    // without a call may leave this the last chance to show it, however long
    // the last present took (on a loaded machine, long).
    if (quiet_ && quiet_to_us_ - quiet_from_us_ >= kFrameIntervalUs) {
        return true;
    }
    // A program that draws and then computes without a call may leave this
    // the last chance for a while to show what it drew.
    return SinceLastEndUs(now_us) >= BusyGapUs();
}

void FramePacer::Waited(uint64_t now_us) {
    if (!quiet_) {
        quiet_ = true;
        quiet_from_us_ = now_us;
    }
    quiet_to_us_ = std::max(quiet_to_us_, now_us);
}

void FramePacer::Presented(uint64_t start_us, uint64_t end_us, bool idle) {
    presented_ = true;
    last_end_us_ = std::max(start_us, end_us);
    last_cost_us_ = last_end_us_ - start_us;
    last_busy_ = !idle;
    quiet_ = false;
    quiet_from_us_ = quiet_to_us_ = 0;
}

uint32_t FramePacer::IdleWaitMs(uint64_t now_us, bool screen_changed, uint32_t limit_ms) const {
    if (!screen_changed) {
        return limit_ms;
    }
    if (!presented_) {
        return 0;
    }
    const uint64_t since_us = SinceLastEndUs(now_us);
    const uint64_t gap_us = IdleGapUs();
    if (last_busy_ || since_us >= gap_us) {
        return 0;
    }
    const uint64_t until_due_ms = (gap_us - since_us + 999) / 1000;
    return static_cast<uint32_t>(std::min<uint64_t>(until_due_ms, limit_ms));
}

}  // namespace dospc
