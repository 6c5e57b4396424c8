// Screen images in the planar layout of the 16-colour driver: width - 1 and
// height - 1 as little-endian words, then per row the slices of planes 3, 2,
// 1 and 0, each ceil(width / 8) bytes with the leftmost pixel in bit 7, then
// two tail bytes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "dospc/graphics/painter.h"

namespace dospc {

using gfx::state;

namespace {

constexpr int kPlanes = 4;
constexpr unsigned kHeaderBytes = 4;
constexpr unsigned kTailBytes = 2;

unsigned SliceBytes(int width_px) {
    return (static_cast<unsigned>(width_px) + 7) / 8;
}

// Bit p of a colour index moved to bit 8p, so that shifting a word left once
// per pixel builds the four plane bytes of eight pixels side by side.
constexpr std::array<uint32_t, 16> kPlaneSpread = [] {
    std::array<uint32_t, 16> spread{};
    for (uint32_t v = 0; v < 16; ++v) {
        for (uint32_t p = 0; p < kPlanes; ++p) spread[v] |= ((v >> p) & 1u) << (8 * p);
    }
    return spread;
}();

// The rows of an image inside `area`, each pixel combined with the screen by `op`.
template <typename Op>
void PutRows(const uint8_t* in, unsigned slice_bytes, int x0, int y0, const gfx::Box& area, Op op) {
    for (int y = area.top; y <= area.bottom; ++y) {
        const uint8_t* row_in = in + kHeaderBytes + (y - y0) * slice_bytes * kPlanes;
        uint8_t* pixel = &gfx::PixelAt(area.left, y);
        for (int x = area.left; x <= area.right; ++x, ++pixel) {
            const int i = x - x0;
            const unsigned byte = static_cast<unsigned>(i) / 8;
            const int shift = 7 - (i & 7);
            const auto value =
                static_cast<uint8_t>(((row_in[3 * slice_bytes + byte] >> shift) & 1) |
                                     (((row_in[2 * slice_bytes + byte] >> shift) & 1) << 1) |
                                     (((row_in[slice_bytes + byte] >> shift) & 1) << 2) |
                                     (((row_in[byte] >> shift) & 1) << 3));
            *pixel = op(*pixel, value);
        }
    }
}

}  // namespace

unsigned imagesize(int left, int top, int right, int bottom) {
    const int width_px = std::abs(right - left) + 1;
    const int height_px = std::abs(bottom - top) + 1;
    return SliceBytes(width_px) * kPlanes * static_cast<unsigned>(height_px) + kHeaderBytes +
           kTailBytes;
}

void getimage(int left, int top, int right, int bottom, void* bitmap) {
    const int x0 = std::min(left, right) + gfx::OriginX();
    const int y0 = std::min(top, bottom) + gfx::OriginY();
    const int width_px = std::abs(right - left) + 1;
    const int height_px = std::abs(bottom - top) + 1;
    const unsigned slice_bytes = SliceBytes(width_px);

    auto* out = static_cast<uint8_t*>(bitmap);
    out[0] = static_cast<uint8_t>((width_px - 1) & 0xFF);
    out[1] = static_cast<uint8_t>(((width_px - 1) >> 8) & 0xFF);
    out[2] = static_cast<uint8_t>((height_px - 1) & 0xFF);
    out[3] = static_cast<uint8_t>(((height_px - 1) >> 8) & 0xFF);
    uint8_t* row_out = out + kHeaderBytes;
    for (int row = 0; row < height_px; ++row, row_out += slice_bytes * kPlanes) {
        std::fill(row_out, row_out + slice_bytes * kPlanes, 0);
        const int y = y0 + row;
        if (y < 0 || y >= kScreenHeight) continue;
        // Pixels off the screen read as 0: only the visible run is gathered.
        const int from = std::max(0, -x0);
        const int to = std::min(width_px - 1, kScreenWidth - 1 - x0);
        if (from > to) continue;
        const uint8_t* pixel = &gfx::PixelAt(x0 + from, y);
        uint32_t planes = 0;
        for (int i = from; i <= to; ++i) {
            planes = (planes << 1) | kPlaneSpread[*pixel++];
            if ((i & 7) == 7 || i == to) {
                planes <<= 7 - (i & 7);  // a byte cut short by the screen edge
                const unsigned byte = static_cast<unsigned>(i) / 8;
                for (int plane = 0; plane < kPlanes; ++plane) {
                    row_out[(3 - plane) * slice_bytes + byte] |=
                        static_cast<uint8_t>(planes >> (8 * plane));
                }
                planes = 0;
            }
        }
    }
    row_out[0] = 0;
    row_out[1] = 0;
}

void putimage(int left, int top, const void* bitmap, int op) {
    if (op < COPY_PUT || op > NOT_PUT) return;
    const auto* in = static_cast<const uint8_t*>(bitmap);
    const int width_px = (in[0] | (in[1] << 8)) + 1;
    const int height_px = (in[2] | (in[3] << 8)) + 1;
    const unsigned slice_bytes = SliceBytes(width_px);
    const int x0 = left + gfx::OriginX();
    const int y0 = top + gfx::OriginY();
    const gfx::Box area =
        gfx::Box{x0, y0, x0 + width_px - 1, y0 + height_px - 1}.Intersect(state.clip);
    if (area.Empty()) return;

    switch (op) {
        case XOR_PUT:
            PutRows(in, slice_bytes, x0, y0, area, [](uint8_t s, uint8_t v) { return s ^ v; });
            break;
        case OR_PUT:
            PutRows(in, slice_bytes, x0, y0, area, [](uint8_t s, uint8_t v) { return s | v; });
            break;
        case AND_PUT:
            PutRows(in, slice_bytes, x0, y0, area, [](uint8_t s, uint8_t v) { return s & v; });
            break;
        case NOT_PUT:
            PutRows(in, slice_bytes, x0, y0, area,
                    [](uint8_t, uint8_t v) { return static_cast<uint8_t>(v ^ gfx::kColourMask); });
            break;
        default:
            PutRows(in, slice_bytes, x0, y0, area, [](uint8_t, uint8_t v) { return v; });
            break;
    }
    gfx::ScreenChanged();
}

}  // namespace dospc
