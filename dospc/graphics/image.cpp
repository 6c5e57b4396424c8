// Screen images in the planar layout of the 16-colour driver: width - 1 and
// height - 1 as little-endian words, then per row the slices of planes 3, 2,
// 1 and 0, each ceil(width / 8) bytes with the leftmost pixel in bit 7, then
// two tail bytes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dospc/graphics/planar.h"
#include "dospc/graphics/private/painter.h"
#include "dospc/memory/memory.h"

namespace dospc {

using gfx::state;

namespace {

constexpr int kPlanes = 4;
constexpr unsigned kHeaderBytes = 4;
constexpr unsigned kTailBytes = 2;

unsigned SliceBytes(int width_px) {
    return (static_cast<unsigned>(width_px) + 7) / 8;
}

// The colours of the eight pixels of byte column `byte` of an image row.
uint64_t ByteColumnColours(const uint8_t* row_in, unsigned slice_bytes, unsigned byte) {
    return kPlaneBitsToBytes[row_in[3 * slice_bytes + byte]] |
           kPlaneBitsToBytes[row_in[2 * slice_bytes + byte]] << 1 |
           kPlaneBitsToBytes[row_in[slice_bytes + byte]] << 2 |
           kPlaneBitsToBytes[row_in[byte]] << 3;
}

// Plane `plane` of eight pixels (leftmost in the lowest byte), leftmost pixel in bit 7.
uint8_t PlaneByte(uint64_t pixels, int plane) {
    constexpr uint64_t kLowBits = 0x0101010101010101ULL;
    constexpr uint64_t kGather = 0x8040201008040201ULL;  // byte k's bit 0 to bit 63 - k
    return static_cast<uint8_t>((((pixels >> plane) & kLowBits) * kGather) >> 56);
}

// The rows of an image inside `area`, each pixel combined with the screen by `op`.
template <typename Op>
void PutRows(const uint8_t* in, unsigned slice_bytes, int x0, int y0, const gfx::Box& area, Op op) {
    const unsigned first_byte = static_cast<unsigned>(area.left - x0) / 8;
    const unsigned last_byte = static_cast<unsigned>(area.right - x0) / 8;
    for (int y = area.top; y <= area.bottom; ++y) {
        const uint8_t* row_in = in + kHeaderBytes + (y - y0) * slice_bytes * kPlanes;
        for (unsigned byte = first_byte; byte <= last_byte; ++byte) {
            const uint64_t colours = ByteColumnColours(row_in, slice_bytes, byte);
            const int column_x = x0 + static_cast<int>(8 * byte);
            const int from = std::max(column_x, area.left);
            const int to = std::min(column_x + 7, area.right);
            uint8_t* pixel = &gfx::PixelAt(from, y);
            for (int x = from; x <= to; ++x, ++pixel) {
                *pixel = op(*pixel, static_cast<uint8_t>(colours >> (8 * (x - column_x))));
            }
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

namespace {

void GetImageInto(int left, int top, int right, int bottom, uint8_t* out) {
    const int x0 = std::min(left, right) + gfx::OriginX();
    const int y0 = std::min(top, bottom) + gfx::OriginY();
    const int width_px = std::abs(right - left) + 1;
    const int height_px = std::abs(bottom - top) + 1;
    const unsigned slice_bytes = SliceBytes(width_px);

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
        for (unsigned byte = static_cast<unsigned>(from) / 8; byte <= static_cast<unsigned>(to) / 8;
             ++byte) {
            // Gather the column's eight pixels; those off the screen stay 0.
            const int first = std::max(from, static_cast<int>(8 * byte));
            const int last = std::min(to, static_cast<int>(8 * byte) + 7);
            uint64_t pixels = 0;
            if (last - first == 7) {
                std::memcpy(&pixels, &gfx::PixelAt(x0 + first, y), sizeof pixels);
            } else {
                for (int i = first; i <= last; ++i) {
                    pixels |= uint64_t{gfx::PixelAt(x0 + i, y)}
                              << (8 * (i - 8 * static_cast<int>(byte)));
                }
            }
            for (int plane = 0; plane < kPlanes; ++plane) {
                row_out[(3 - plane) * slice_bytes + byte] = PlaneByte(pixels, plane);
            }
        }
    }
    row_out[0] = 0;
    row_out[1] = 0;
}

}  // namespace

// An image at a far address near the top of the 1 MiB keeps only the bytes
// up to the end of memory; nothing is written past it.
void getimage(int left, int top, int right, int bottom, void* bitmap) {
    auto* out = static_cast<uint8_t*>(bitmap);
    const std::size_t room = BytesUpToMemoryEnd(bitmap);
    const std::size_t size = imagesize(left, top, right, bottom);
    if (size <= room) {
        GetImageInto(left, top, right, bottom, out);
        return;
    }
    std::vector<uint8_t> image(size);
    GetImageInto(left, top, right, bottom, image.data());
    std::copy_n(image.begin(), room, out);
}

void putimage(int left, int top, const void* bitmap, int op) {
    if (op < COPY_PUT || op > NOT_PUT) return;
    const auto* in = static_cast<const uint8_t*>(bitmap);
    // At a far address near the top of the 1 MiB, only the rows that lie
    // wholly inside memory are drawn: nothing is read past its end.
    const std::size_t room = BytesUpToMemoryEnd(bitmap);
    if (room < kHeaderBytes) return;
    const int width_px = (in[0] | (in[1] << 8)) + 1;
    const unsigned slice_bytes = SliceBytes(width_px);
    const std::size_t row_bytes = std::size_t{slice_bytes} * kPlanes;
    const auto rows_inside = static_cast<int>(
        std::min<std::size_t>((room - kHeaderBytes) / row_bytes, std::size_t{0x10000}));
    const int height_px = std::min((in[2] | (in[3] << 8)) + 1, rows_inside);
    if (height_px == 0) return;
    const int x0 = left + gfx::OriginX();
    const int y0 = top + gfx::OriginY();
    const gfx::Box area =
        gfx::Box{x0, y0, x0 + width_px - 1, y0 + height_px - 1}.Intersect(state.clip);
    if (area.Empty()) return;

    switch (op) {
        case XOR_PUT:
            PutRows(in, slice_bytes, x0, y0, area,
                    [](uint8_t s, uint8_t v) { return static_cast<uint8_t>(s ^ (v & 0x0F)); });
            break;
        case OR_PUT:
            PutRows(in, slice_bytes, x0, y0, area,
                    [](uint8_t s, uint8_t v) { return static_cast<uint8_t>(s | (v & 0x0F)); });
            break;
        case AND_PUT:
            PutRows(in, slice_bytes, x0, y0, area,
                    [](uint8_t s, uint8_t v) { return static_cast<uint8_t>(s & v); });
            break;
        case NOT_PUT:
            PutRows(in, slice_bytes, x0, y0, area,
                    [](uint8_t, uint8_t v) { return static_cast<uint8_t>(~v & gfx::kColourMask); });
            break;
        default:
            PutRows(in, slice_bytes, x0, y0, area,
                    [](uint8_t, uint8_t v) { return static_cast<uint8_t>(v & 0x0F); });
            break;
    }
    gfx::ScreenChanged();
}

}  // namespace dospc
