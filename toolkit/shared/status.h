// The toolkit's shared status word, its values, and the depth of the stack of
// saved screen areas.
#pragma once

#include <cstdint>

#include "toolkit/shared/state.h"

namespace toolkit {

inline constexpr int16_t kDone = 0;
inline constexpr int16_t kNoMemory = -1;          // also a driver's refusal
inline constexpr int16_t kNothingToRestore = -2;  // walked below slot 1, or a level <= 0
inline constexpr int16_t kSlotBusy = -3;          // slot not free, or beyond the last slot
inline constexpr int16_t kStackLimit = -10;       // stack full, or nothing saved

inline int16_t& SaveStatus = sharedState.SaveStatus;
// The slot the next save uses; 1 when nothing is saved.
inline int16_t& SaveDepth = sharedState.SaveDepth;

}  // namespace toolkit
