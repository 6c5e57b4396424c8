// The colour scheme: one colour (or pixel measure) per role, defaults by the
// number of colours, overridable from "gmcolors.cfg".
#pragma once

#include <cstdint>

#include "toolkit/shared/state.h"

namespace toolkit {

// Assigning this record replaces the scheme in one step, as ResetColourScheme does, and the names
// below show the new values at once because they are aliases of its fields. CaretColour lies
// outside it and has to be set separately.
inline ColourSchemeRecord& ColourScheme = sharedState.ColourScheme;

// These references bind to storage inside sharedState, so a power-on that assigns a fresh record
// to it leaves them valid.
inline int16_t& SpareColour1 = sharedState.ColourScheme.SpareColour1;
inline int16_t& SpareColour2 = sharedState.ColourScheme.SpareColour2;
inline int16_t& SpareColour3 = sharedState.ColourScheme.SpareColour3;
inline int16_t& SpareColour4 = sharedState.ColourScheme.SpareColour4;
inline int16_t& SpareColour5 = sharedState.ColourScheme.SpareColour5;
inline int16_t& SpareColour6 = sharedState.ColourScheme.SpareColour6;
inline int16_t& FrameColour = sharedState.ColourScheme.FrameColour;
// PromptBox hands this to EditLine as the fill colour too. Old characters are erased by drawing
// them again in the fill, so it has to match the background they stand on.
inline int16_t& WindowColour = sharedState.ColourScheme.WindowColour;
inline int16_t& TextColour = sharedState.ColourScheme.TextColour;
inline int16_t& DesktopColour = sharedState.ColourScheme.DesktopColour;
inline int16_t& TitleTextColour = sharedState.ColourScheme.TitleTextColour;
inline int16_t& TitleBarColour = sharedState.ColourScheme.TitleBarColour;
inline int16_t& TitleGlyphColour = sharedState.ColourScheme.TitleGlyphColour;
// DragOutline draws with this in XOR mode, so the colour seen depends on what lies below: 3 over a
// pixel of 1 gives 2.
inline int16_t& DragMarkColour = sharedState.ColourScheme.DragMarkColour;
// The two insets are pixels, not colours. PromptBox starts its box TextInsetX left of the text and
// adds 2 * TextInsetY to its height.
inline int16_t& TextInsetX = sharedState.ColourScheme.TextInsetX;
inline int16_t& TextInsetY = sharedState.ColourScheme.TextInsetY;
inline int16_t& SpareMetric1 = sharedState.ColourScheme.SpareMetric1;
inline int16_t& SpareMetric2 = sharedState.ColourScheme.SpareMetric2;
inline int16_t& FrameWidth = sharedState.ColourScheme.FrameWidth;
inline int16_t& BoxColour = sharedState.ColourScheme.BoxColour;
inline int16_t& BoxOffColour = sharedState.ColourScheme.BoxOffColour;
inline int16_t& PanelTextColour = sharedState.ColourScheme.PanelTextColour;
inline int16_t& FieldColour = sharedState.ColourScheme.FieldColour;
inline int16_t& SpareColour7 = sharedState.ColourScheme.SpareColour7;
inline int16_t& SpareColour8 = sharedState.ColourScheme.SpareColour8;
inline int16_t& SpareColour9 = sharedState.ColourScheme.SpareColour9;
// Also the caret's colour until something else sets CaretColour.
inline int16_t& HotKeyColour = sharedState.ColourScheme.HotKeyColour;
inline int16_t& SpareColour10 = sharedState.ColourScheme.SpareColour10;
inline int16_t& SpareColour11 = sharedState.ColourScheme.SpareColour11;
inline int16_t& SpareColour12 = sharedState.ColourScheme.SpareColour12;
inline int16_t& SpareColour13 = sharedState.ColourScheme.SpareColour13;
inline int16_t& SpareColour14 = sharedState.ColourScheme.SpareColour14;
inline int16_t& SpareColour15 = sharedState.ColourScheme.SpareColour15;
inline int16_t& HeadingColour = sharedState.ColourScheme.HeadingColour;
inline int16_t& SpareColour16 = sharedState.ColourScheme.SpareColour16;
inline int16_t& ShadowColour = sharedState.ColourScheme.ShadowColour;

// The file list's tick marks; never changes.
inline constexpr int16_t TickColour = 15;
// The text caret's colour: WindowColour XOR 15 after GM_open.
inline int16_t& CaretColour = sharedState.CaretColour;

}  // namespace toolkit
