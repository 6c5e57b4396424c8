// Dialog panels: a box of freely placed on/off items, all check boxes, all
// radio buttons or all plain (framed text) items, kept in a Menu record.
#pragma once

#include <cstdint>

#include "toolkit/shared/menu.h"

namespace toolkit {

inline constexpr int16_t BoxSize = 15;  // outer square or circle of an item
inline constexpr int16_t MarkSize = 9;  // inner square or circle
inline constexpr int16_t FieldPad = 5;  // below the text of a plain item's field

// Lays the panel out and draws it; with save, the screen under it is saved
// first (one saved area). The exit items are switched off first.
void DrawPanel(Menu* panel, bool save);
// Computes box from the items and the title.
void LayoutPanel(Menu* panel);
// Draws the mark of item i for its state (a plain item's field inversion is
// switched) and leaves the drawing position where its text goes.
void DrawPanelItem(Menu* panel, int16_t i);
// Switches every item under the pointer and redraws its mark.
void ClickPanel(Menu* panel);
// Clicks and keys switch items until Enter, Esc, an exit item switched on,
// or the pointer outside the box.
void RunPanel(Menu* panel);
void ClearPanel(Menu* panel);
// Takes a panel (its saved area newest in the store) off the screen, drags
// its outline and draws it at the new place. A panel drawn without a save,
// or whose save failed, gives nothing back and saves nothing.
void DragPanel(Menu* panel);

}  // namespace toolkit
