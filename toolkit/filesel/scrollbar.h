// A vertical scroll bar in the toolkit's raised look: arrow boxes at both
// ends, a dotted trough and a thumb whose size and place are percentages.
// One poll reports one action: a step of one entry or one page, or a new
// thumb position after a drag.
#pragma once

#include <cstdint>

#include "toolkit/shared/rect.h"

namespace toolkit {

struct ScrollBar {
    int16_t pageStep = 0;
    Rect box;  // the area the bar serves: the track rectangle it was built beside
    Rect trough;
    Rect upBox;
    Rect downBox;
    Rect thumb;
    int32_t thumbSize = 0;      // percent of the trough the thumb covers
    int32_t thumbPosition = 0;  // percent of the trough above the thumb
};

inline constexpr int16_t ArrowBoxHeight = 19;
inline constexpr int16_t ScrollBarWidth = 21;
inline constexpr int16_t KnobInset = 4;

// Bar settings, shared by every bar.
inline int16_t TroughPattern = 9;  // INTERLEAVE_FILL
inline int16_t TroughColour = 15;
inline int16_t BarFrameColour = 1;
inline int16_t ArrowBoxColour = 9;
inline int16_t ArrowColour = 15;
inline int16_t ThumbColour = 7;
inline int16_t ThumbEndColour = 3;
inline int16_t ThumbFrameColour = 0;
inline int16_t DragColour = 14;
inline int16_t DragXorBase = 9;

// A held press on an arrow box or in the trough steps at once, again after
// the delay and then at the repeat interval, by the machine's clock.
inline constexpr uint64_t ScrollRepeatDelayUs = 400'000;
inline constexpr uint64_t ScrollRepeatIntervalUs = 50'000;

// n colours (0: ColourCount): 2 picks the monochrome set; 4, 16 and 256 the
// colour set; anything else changes nothing.
void SetScrollBarColours(int16_t n);
// The settings and the repeat state back to their load-time values (tests).
void ResetScrollBars();

void BuildScrollBar(const Rect* track, ScrollBar* bar);
void DrawTrough(const Rect* trough);
// thumb receives the rectangle placed from the two percentages; size 0
// places and draws nothing.
void PlaceThumb(const Rect* trough, Rect* thumb, int32_t position, int32_t size);
// Follows the pointer with an outline while a button is held; position
// receives the percentage where the thumb was dropped.
void DragThumb(const Rect* trough, Rect* thumb, int32_t* position);
void PollScrollBar(ScrollBar* bar, int16_t* step, uint8_t* dragged, uint8_t* notMine,
                   uint8_t* outside, uint8_t* inside);

}  // namespace toolkit
