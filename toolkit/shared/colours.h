// The colour scheme: one colour (or pixel measure) per role, defaults by the
// number of colours, overridable from "gmcolors.cfg".
#pragma once

#include <cstdint>

namespace toolkit {

struct ColourSchemeRecord {
    int16_t SpareColour1 = 3;
    int16_t SpareColour2 = 9;
    int16_t SpareColour3 = 14;
    int16_t SpareColour4 = 10;
    int16_t SpareColour5 = 0;
    int16_t SpareColour6 = 14;
    int16_t FrameColour = 12;
    int16_t WindowColour = 1;
    int16_t TextColour = 15;
    int16_t DesktopColour = 7;
    int16_t TitleTextColour = 4;
    int16_t TitleBarColour = 15;
    int16_t TitleGlyphColour = 0;
    int16_t DragMarkColour = 3;
    int16_t TextInsetX = 10;
    int16_t TextInsetY = 4;
    int16_t SpareMetric1 = 5;
    int16_t SpareMetric2 = 3;
    int16_t FrameWidth = 1;
    int16_t BoxColour = 14;
    int16_t BoxOffColour = 1;
    int16_t PanelTextColour = 14;
    int16_t FieldColour = 0;
    int16_t SpareColour7 = 2;
    int16_t SpareColour8 = 12;
    int16_t SpareColour9 = 10;
    int16_t HotKeyColour = 11;
    int16_t SpareColour10 = 9;
    int16_t SpareColour11 = 5;
    int16_t SpareColour12 = 4;
    int16_t SpareColour13 = 3;
    int16_t SpareColour14 = 2;
    int16_t SpareColour15 = 14;
    int16_t HeadingColour = 13;
    int16_t SpareColour16 = 1;
    int16_t ShadowColour = 0;
};

// Before any GM_open: the 16-colour defaults, but desktop 0 and text inset 4.
inline constexpr ColourSchemeRecord kLoadTimeScheme = [] {
    ColourSchemeRecord scheme;
    scheme.DesktopColour = 0;
    scheme.TextInsetX = 4;
    return scheme;
}();

inline ColourSchemeRecord ColourScheme = kLoadTimeScheme;

inline int16_t& SpareColour1 = ColourScheme.SpareColour1;
inline int16_t& SpareColour2 = ColourScheme.SpareColour2;
inline int16_t& SpareColour3 = ColourScheme.SpareColour3;
inline int16_t& SpareColour4 = ColourScheme.SpareColour4;
inline int16_t& SpareColour5 = ColourScheme.SpareColour5;
inline int16_t& SpareColour6 = ColourScheme.SpareColour6;
inline int16_t& FrameColour = ColourScheme.FrameColour;
inline int16_t& WindowColour = ColourScheme.WindowColour;
inline int16_t& TextColour = ColourScheme.TextColour;
inline int16_t& DesktopColour = ColourScheme.DesktopColour;
inline int16_t& TitleTextColour = ColourScheme.TitleTextColour;
inline int16_t& TitleBarColour = ColourScheme.TitleBarColour;
inline int16_t& TitleGlyphColour = ColourScheme.TitleGlyphColour;
inline int16_t& DragMarkColour = ColourScheme.DragMarkColour;
inline int16_t& TextInsetX = ColourScheme.TextInsetX;
inline int16_t& TextInsetY = ColourScheme.TextInsetY;
inline int16_t& SpareMetric1 = ColourScheme.SpareMetric1;
inline int16_t& SpareMetric2 = ColourScheme.SpareMetric2;
inline int16_t& FrameWidth = ColourScheme.FrameWidth;
inline int16_t& BoxColour = ColourScheme.BoxColour;
inline int16_t& BoxOffColour = ColourScheme.BoxOffColour;
inline int16_t& PanelTextColour = ColourScheme.PanelTextColour;
inline int16_t& FieldColour = ColourScheme.FieldColour;
inline int16_t& SpareColour7 = ColourScheme.SpareColour7;
inline int16_t& SpareColour8 = ColourScheme.SpareColour8;
inline int16_t& SpareColour9 = ColourScheme.SpareColour9;
inline int16_t& HotKeyColour = ColourScheme.HotKeyColour;
inline int16_t& SpareColour10 = ColourScheme.SpareColour10;
inline int16_t& SpareColour11 = ColourScheme.SpareColour11;
inline int16_t& SpareColour12 = ColourScheme.SpareColour12;
inline int16_t& SpareColour13 = ColourScheme.SpareColour13;
inline int16_t& SpareColour14 = ColourScheme.SpareColour14;
inline int16_t& SpareColour15 = ColourScheme.SpareColour15;
inline int16_t& HeadingColour = ColourScheme.HeadingColour;
inline int16_t& SpareColour16 = ColourScheme.SpareColour16;
inline int16_t& ShadowColour = ColourScheme.ShadowColour;

// The file list's tick marks; never changes.
inline constexpr int16_t TickColour = 15;
// The text caret's colour: WindowColour XOR 15 after GM_open.
inline int16_t CaretColour = 11;

// Back to the load-time values (tests).
void ResetColourScheme();

}  // namespace toolkit
