// The one record behind every list-like widget of the toolkit: pull-down
// menus and sub-menus, the message box, dialog panels and the file list's
// rows. The caller owns the storage; InitMenu fills it and FreeMenu gives its
// item texts back.
#pragma once

#include <cstdint>

#include "toolkit/shared/rect.h"

namespace toolkit {

// Item tables are indexed by item number, so entry 0 of each is never used.
inline constexpr int16_t kMaxMenuItems = 70;
inline constexpr int16_t kMaxPanelItems = 24;

// An item text buffer and the title: 79 characters and the terminating zero.
inline constexpr int16_t kMenuTextSize = 80;
inline constexpr int16_t kMenuTextMax = kMenuTextSize - 1;

// An item whose text is exactly this is drawn as a separator line.
inline constexpr char kSeparatorText[] = "_";

// panelKind values.
inline constexpr int16_t CheckBoxKind = 1;
inline constexpr int16_t RadioKind = 2;
inline constexpr int16_t PlainKind = 3;

// Position of a panel item relative to the record's x, y.
struct ItemOffset {
    int16_t dx = 0;
    int16_t dy = 0;
};

struct Menu {
    char* itemText[kMaxMenuItems + 1] = {};
    uint8_t itemEnabled[kMaxMenuItems + 1] = {};
    ItemOffset itemOffset[kMaxPanelItems + 1] = {};
    uint8_t itemState[kMaxPanelItems + 1] = {};
    int16_t exitItem1 = -1;
    int16_t exitItem2 = -1;
    int16_t lastShown = 0;
    int16_t firstShown = 0;
    int16_t panelKind = 0;
    int16_t x = 0;
    int16_t y = 0;
    int16_t right = 0;
    Rect box = {};
    Rect titleBar = {};
    Rect cancelBox = {};
    Rect dragBox = {};
    Rect highlight = {};
    char title[kMenuTextSize] = {};
    int16_t panelCount = 0;
    int16_t itemCount = 0;
    int16_t current = 0;
    uint8_t shadow = 0;
    uint8_t itemHotChar[kMaxMenuItems + 1] = {};
    uint8_t itemHotScan[kMaxMenuItems + 1] = {};
};

}  // namespace toolkit
