// Pull-down menus: a framed box of text lines, optionally under a title bar,
// chosen from with the mouse (press, drag, release) or with the keys.
#pragma once

#include <cstdint>

#include "toolkit/shared/menu.h"

namespace toolkit {

// Title-bar glyphs: the cancel box at the left, the drag box at the right.
inline constexpr char kCancelGlyph[] = "!";
inline constexpr char kDragGlyph[] = "D";

// Whether a message box, or a sub-menu, can be dragged by its title bar.
inline constexpr uint8_t MessageBoxDrag = 1;
inline constexpr uint8_t SubMenuDrag = 0;

// Gives the record count item buffers of kMenuTextSize bytes, all enabled and
// empty, and resets its selection state. status: 0, or -1 for more than
// kMaxMenuItems items (nothing changed) or a buffer that cannot be had (the
// buffers already taken stay, counted in itemCount, for FreeMenu).
void InitMenu(int16_t count, Menu* menu, int16_t* status);
// Releases the item buffers 1 to itemCount.
void FreeMenu(Menu* menu);

// Draws the box and its items; with save, the screen under it is saved first
// (one saved area). A box that would pass the right or bottom screen edge
// (shadow included) is moved left or up.
void DrawMenu(Menu* menu, bool save);
// Draws the title bar above a drawn box; with save, one more saved area.
void DrawMenuTitle(Menu* menu, bool save);

// The selectable item whose row holds screen line y, as a mouse pass picks
// it: on the line where two rows meet, the lower. 0: none (a margin, a
// separator, a greyed item, or beyond the rows). Says nothing of x.
int16_t MenuRowAt(const Menu* menu, int16_t y);

// One selection pass, by keys or by mouse as UsingMouse says. *choice: the
// item, or -1 for none.
void TrackMenu(int16_t* choice, Menu* menu);
// The whole choice loop. *choice: the item, 0 for a click outside the menu,
// -1 for cancelled. The key that ended it may still be in KeyState.
void RunMenu(Menu* menu, int16_t* choice, bool titleActive);

// Places a sub-menu so that its first row continues the parent's highlighted
// item at its right end.
void PlaceSubMenu(const Menu* parent, Menu* sub);

// Takes a titled menu (its two saved areas newest in the store) off the
// screen, drags its outline and draws it at the new place. An area whose save
// failed is neither given back nor saved again: the stack keeps the caller's.
void DragMenu(Menu* menu);

}  // namespace toolkit
