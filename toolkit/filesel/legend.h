// The file selector's command buttons below its list, and its options menu
// for a new file spec or path and the sort order.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/shared/menu.h"
#include "toolkit/shared/rect.h"

namespace toolkit {

// Legend items; the fourth exists only when the options menu may be opened.
inline constexpr int16_t kLegendFinish = 1;
inline constexpr int16_t kLegendCancel = 2;
inline constexpr int16_t kLegendMove = 3;
inline constexpr int16_t kLegendOptions = 4;

inline constexpr char kFinishText[] = "enter";
inline constexpr char kMultipleFinishText[] = "^ent ";
inline constexpr char kCancelText[] = "esc";
inline constexpr char kMoveText[] = "move ";
inline constexpr char kOptionsText[] = "Opt";

inline constexpr char kOptionsTitle[] = " OPTIONS ";
inline constexpr char kFilespecPrompt[] = "Enter New filespec";
inline constexpr char kPathPrompt[] = "          Enter New path          ";

// Draws the legend as a panel of plain items hanging from the list box's
// bottom left corner; a strip fills out the rest of the list box's width.
void DrawKeyLegend(const Rect* listBox, Menu* legend, uint8_t multiple, uint8_t options,
                   uint8_t save);
// The legend's width from its left edge to its right one, as
// DrawKeyLegend lays it out; 0 when the far heap cannot hold its texts.
int16_t KeyLegendWidth(uint8_t multiple, uint8_t options);
// The " OPTIONS " menu at (x, y) with its sort and order sub-menus. filespec
// and path are edited in place; rescan is 1 when either was edited (also
// when it came back unchanged).
void RunOptionsMenu(int16_t x, int16_t y, uint8_t filespecOn, uint8_t pathOn, uint8_t sortOn,
                    uint8_t* ascending, std::string* filespec, std::string* path, int16_t* sortKind,
                    uint8_t* rescan);

}  // namespace toolkit
