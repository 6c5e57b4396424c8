// The keyboard side of menu selection and the inverted bar of the current
// item, shared by pull-down menus, dialog panels and the file list; and the
// hatched look of a menu item that cannot be chosen.
#pragma once

#include <cstdint>

#include "toolkit/shared/input.h"
#include "toolkit/shared/menu.h"
#include "toolkit/shared/rect.h"

namespace toolkit {

// 1 for keys a menu ignores: extended keys other than the arrows, Home and
// End (so Esc, PgUp, PgDn, Ins, Del, function keys), and the control
// characters other than Enter.
int16_t IsIgnoredKey(const KeyStateRecord* key);

// 1 when item i is enabled and not a separator.
int16_t ItemSelectable(int16_t i, const Menu* menu);

// 1 when the two texts are equal.
int16_t SameText(const char* a, const char* b);

// Maps a key that a poll delivered to an item: hot key first, then a
// capital-letter search, then the arrows (wrapping), Home and End. The item
// found also becomes `current`. -1 when the key chooses nothing.
int16_t MenuKeyChoice(const KeyStateRecord* key, Menu* menu);

// Inverts the bar of *item (nothing for a negative item) and remembers it in
// `highlight`; r receives the bar. A second call with the same item removes it.
void HighlightItem(const int16_t* item, Menu* menu, Rect* r);

// Inverts the remembered bar once more.
void ToggleHighlight(Menu* menu);

// Polls until the left button alone is down inside the box, or a key arrives.
void WaitClickIn(Menu* menu);

// Draws item `item` of a drawn menu hatched over a cell of fillColour.
void DrawGreyedItem(const Menu* menu, int16_t item, int16_t fillColour);

}  // namespace toolkit
