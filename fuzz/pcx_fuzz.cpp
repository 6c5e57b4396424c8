// libFuzzer target: any byte string as a PCX picture. Decoding must never
// write outside the line buffer or the screen.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "converter/pcx.h"
#include "dospc/graphics/graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool graphics_on = [] {
        dospc::registerbgidriver(&dospc::EGAVGA_driver);
        int driver = dospc::VGA;
        int mode = dospc::VGAHI;
        dospc::initgraph(&driver, &mode, "");
        return true;
    }();
    (void)graphics_on;
    if (size == 0) return 0;
    std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (file == nullptr) return 0;
    slabrix::ReadPcxHeader(file);
    // Exactly the buffer's size, so AddressSanitizer sees any write past it.
    auto buffer = std::make_unique<uint8_t[]>(slabrix::kLineBufferBytes);
    for (int y = 0; y < slabrix::kPictureHeight; ++y) {
        slabrix::DecodePcxLine(file, buffer.get());
        slabrix::DrawPcxLine(buffer.get(), y);
    }
    std::fclose(file);
    return 0;
}
