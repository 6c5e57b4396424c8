// A vertical scroll bar in the toolkit's raised look: arrow boxes at both
// ends, a dotted trough and a thumb whose size and place are percentages.
// One poll reports one action: a step of one entry or one page, or a new
// thumb position after a drag.
#pragma once

#include <cstdint>

#include "toolkit/filesel/state.h"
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
inline constexpr int16_t kScrollBarWidth = 21;
inline constexpr int16_t KnobInset = 4;

// Bar settings, shared by every bar (fileselState.barColours).
inline int16_t& TroughPattern = fileselState.barColours.TroughPattern;
inline int16_t& TroughColour = fileselState.barColours.TroughColour;
inline int16_t& BarFrameColour = fileselState.barColours.BarFrameColour;
inline int16_t& ArrowBoxColour = fileselState.barColours.ArrowBoxColour;
inline int16_t& ArrowColour = fileselState.barColours.ArrowColour;
inline int16_t& ThumbColour = fileselState.barColours.ThumbColour;
inline int16_t& ThumbEndColour = fileselState.barColours.ThumbEndColour;
inline int16_t& ThumbFrameColour = fileselState.barColours.ThumbFrameColour;
inline int16_t& DragColour = fileselState.barColours.DragColour;
inline int16_t& DragXorBase = fileselState.barColours.DragXorBase;

// A held press on an arrow box or in the trough steps at once, again after
// the delay and then at the repeat interval, by the machine's clock.
inline constexpr uint64_t kScrollRepeatDelayUs = 400'000;
inline constexpr uint64_t kScrollRepeatIntervalUs = 50'000;

// n colours (0: ColourCount): 2 picks the monochrome set; 4, 16 and 256 the
// colour set; anything else changes nothing.
void SetScrollBarColours(int16_t n);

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
