// Our PCX encoder: 640 x 480, 4 planes of 1 bit, 80 bytes per plane line,
// run-length encoded, the palette in the header.
#pragma once

#include <cstdint>
#include <vector>

#include "export/picture.h"

namespace tisexport {

inline constexpr int kPcxHeaderBytes = 128;
inline constexpr int kPcxPlanes = 4;
inline constexpr int kPcxBytesPerPlaneLine = kPictureWidth / 8;              // 80
inline constexpr int kPcxBytesPerLine = kPcxPlanes * kPcxBytesPerPlaneLine;  // 320
inline constexpr int kPcxLongestRun = 63;

// Appends the run-length code of `count` bytes. The code of these bytes
// alone: no run reaches past them.
void AppendPcxRuns(const uint8_t* bytes, int count, std::vector<uint8_t>* out);

// The whole file: the 128-byte header, then per line the 80 bytes of
// planes 0, 1, 2 and 3, each plane line coded on its own.
std::vector<uint8_t> EncodePcx(const Picture* picture);

}  // namespace tisexport
