// libFuzzer target: any byte string as a PCX picture, read through the
// converter's reader onto the headless screen. Decoding must never write
// outside the line buffer or the screen, and the screen and the palette must
// be what the run-length scheme gives for these bytes, however odd the
// header's plane count and line length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "converter/pcx.h"
#include "dospc/graphics/graphics.h"
#include "fuzz/fuzz_support.h"

namespace {

using fuzz_support::Check;

// The picture's lines as the run-length scheme decodes them into a buffer
// of kLineBufferBytes that keeps what earlier lines left, then drawn with
// every plane byte worn down to its top bit.
class LineModel {
   public:
    LineModel(const uint8_t* data, size_t size) : data_(data), size_(size) {
        const unsigned planes = size > 65 ? data[65] : 0;
        const unsigned bytes_per_line = (size > 66 ? data[66] : 0) | (size > 67 ? data[67] : 0)
                                                                         << 8;
        total_ = static_cast<uint16_t>(planes * bytes_per_line);
        at_ = size < slabrix::kPcxHeaderBytes ? size : slabrix::kPcxHeaderBytes;
    }

    void DecodeLine() {
        unsigned count = 0;
        size_t position = 0;
        while (count < total_) {
            if (at_ >= size_) return;
            const uint8_t b = data_[at_++];
            unsigned n = 1;
            uint8_t v = b;
            if (b >= 192) {
                if (at_ >= size_) return;
                n = b & 63;
                v = data_[at_++];
            }
            for (unsigned i = 0; i < n; ++i, ++position) {
                if (position < sizeof buffer_) buffer_[position] = v;
            }
            count = (count + n) & 0xFFFF;
        }
    }

    int Colour(int x) const {
        const int j = x / 8;
        const int bit = 7 - x % 8;
        int colour = 0;
        for (int p = 0; p < 4; ++p) colour |= ((buffer_[80 * p + j] >> bit) & 1) << p;
        return colour;
    }

    void WearDown() {
        for (int i = 0; i < 320; ++i) buffer_[i] = (buffer_[i] & 0x80) != 0 ? 0xFF : 0x00;
    }

   private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    uint16_t total_ = 0;
    uint8_t buffer_[slabrix::kLineBufferBytes] = {};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        fuzz_support::PowerOnHeadless(0);
        // The reader's complaint about a short header is not wanted thousands of times.
        if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
        test_support::OpenVga();
        return true;
    }();
    (void)ready;

    // A short header keeps the rest of the record from before: start each
    // input from the record a new run has.
    std::memset(slabrix::PcxHeader.bytes, 0, sizeof slabrix::PcxHeader.bytes);
    static const std::string picture = fuzz_support::ScratchFolder("pcx-fuzz") + "/F.PCX";
    fuzz_support::WriteFile(picture.c_str(), data, size);
    Check(slabrix::ReadPcxPicture(picture.c_str()), "an existing picture could not be opened");

    uint8_t header[slabrix::kPcxHeaderBytes] = {};
    std::memcpy(header, data, size < sizeof header ? size : sizeof header);
    for (int i = 0; i < 16; ++i) {
        Check(slabrix::TilePalette.red[i] == header[16 + 3 * i] >> 2, "red level", i);
        Check(slabrix::TilePalette.green[i] == header[17 + 3 * i] >> 2, "green level", i);
        Check(slabrix::TilePalette.blue[i] == header[18 + 3 * i] >> 2, "blue level", i);
    }

    LineModel model(data, size);
    const uint8_t* screen = dospc::ScreenPixels();
    uint8_t expected[slabrix::kPictureWidth];
    for (int y = 0; y < slabrix::kPictureHeight; ++y) {
        model.DecodeLine();
        for (int x = 0; x < slabrix::kPictureWidth; ++x)
            expected[x] = static_cast<uint8_t>(model.Colour(x));
        const uint8_t* line = screen + y * dospc::kScreenWidth;
        if (std::memcmp(line, expected, sizeof expected) != 0) {
            for (int x = 0; x < slabrix::kPictureWidth; ++x) {
                if (line[x] != expected[x])
                    fuzz_support::Fail("pixel colour (y * 640 + x)", line[x], y * 640L + x);
            }
        }
        model.WearDown();
    }
    return 0;
}
