// The stack of saved screen areas: every pop-up saves what it covers and
// gives it back, newest first. Areas live in expanded memory (one handle per
// area) when a driver is in use and has room, else in far-heap strips of at
// most 64 KB.
// InvertRect, the highlight of every widget, is built on the same store.
#pragma once

#include <cstdint>

#include "toolkit/core/state.h"
#include "toolkit/shared/rect.h"
#include "toolkit/shared/status.h"

namespace toolkit {

// Slots 1 to 60 of SavedArea; slot 0 is never used.
inline SavedArea (&SavedAreas)[kSavedAreaSlots + 1] = coreState.SavedAreas;
// putimage operation when areas are put back: COPY_PUT, or XOR_PUT inside InvertRect.
inline int16_t& RestoreOp = coreState.RestoreOp;

void SaveArea(const Rect* r, int16_t* status);
void SaveAreaWithShadow(const Rect* r);
void RestoreArea(int16_t* status);
void RestoreAreaCopy(int16_t* status);
void RestoreAll();
void RestoreToDepth(int16_t depth);
void RestoreToLevel(const int16_t* level, int16_t* status);
void RedrawArea(int16_t index, int16_t* status);
// Every pixel of r becomes 15 XOR its colour; twice gives the screen back.
void InvertRect(const Rect* r);
void InvertInset(const Rect* r);

// Quotient rounded up when the remainder is positive.
int32_t CeilDiv(int32_t a, int32_t b);

// True while an area on the stack is held in expanded memory.
bool AnyAreaInExpandedMemory();

// Marks every slot free and sets SaveDepth to 1; nothing is released.
void ClearSavedAreas();

}  // namespace toolkit
