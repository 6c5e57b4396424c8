// The file selector's state in one record: the scroll bars' settings and
// the repeat of a held press, and what a dialog that finds nothing at its
// start does. Its defaults are the load-time values; every
// power-on puts them back.
#pragma once

#include <cstdint>

namespace toolkit {

// The settings every scroll bar is drawn with; the defaults are the
// load-time set.
struct ScrollBarColours {
    int16_t TroughPattern = 9;  // INTERLEAVE_FILL
    int16_t TroughColour = 15;
    int16_t BarFrameColour = 1;
    int16_t ArrowBoxColour = 9;
    int16_t ArrowColour = 15;
    int16_t ThumbColour = 7;
    int16_t ThumbEndColour = 3;
    int16_t ThumbFrameColour = 0;
    int16_t DragColour = 14;
    int16_t DragXorBase = 9;
};

// The sets SetScrollBarColours picks: 2 colours, and 4, 16 or 256.
inline constexpr ScrollBarColours kMonochromeBarColours{
    .ArrowBoxColour = 15,
    .ArrowColour = 0,
    .ThumbColour = 15,
    .ThumbEndColour = 15,
    .DragColour = 15,
    .DragXorBase = 0,
};
inline constexpr ScrollBarColours kColourBarColours{
    .ThumbColour = 15,
    .ThumbEndColour = 10,
};

// The part of a bar a held press is stepping in.
enum class ScrollBarPart { kNone, kUpBox, kDownBox, kAbove, kBelow };

struct FileselState {
    ScrollBarColours barColours;
    ScrollBarPart heldPart = ScrollBarPart::kNone;
    uint64_t nextStepUs = 0;  // machine clock
    uint8_t OptionsAtEmptyStart = 0;
};

extern FileselState fileselState;

}  // namespace toolkit
