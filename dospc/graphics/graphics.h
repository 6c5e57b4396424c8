// The emulated VGA screen (640 x 480, 16 colours, mode 12h) and the BGI-style
// calls that draw on it. Coordinates of drawing calls are relative to the
// current viewport; the screen itself is a plain array of colour indices.
#pragma once

#include <cstdint>
#include <string>

namespace dospc {

// ---- Drivers, modes and results -------------------------------------------

enum GraphicsDriver : int {
    DETECT = 0,
    CGA = 1,
    MCGA = 2,
    EGA = 3,
    EGA64 = 4,
    EGAMONO = 5,
    IBM8514 = 6,
    HERCMONO = 7,
    ATT400 = 8,
    VGA = 9,
    PC3270 = 10,
};

enum GraphicsMode : int { VGALO = 0, VGAMED = 1, VGAHI = 2 };

enum GraphicsResult : int {
    grOk = 0,
    grNoInitGraph = -1,
    grNotDetected = -2,
    grFileNotFound = -3,
    grInvalidDriver = -4,
    grNoLoadMem = -5,
    grNoScanMem = -6,
    grNoFloodMem = -7,
    grFontNotFound = -8,
    grNoFontMem = -9,
    grInvalidMode = -10,
    grError = -11,
    grIOerror = -12,
    grInvalidFont = -13,
    grInvalidFontNum = -14,
    grInvalidVersion = -18,
};

enum Colour : int {
    BLACK,
    BLUE,
    GREEN,
    CYAN,
    RED,
    MAGENTA,
    BROWN,
    LIGHTGRAY,
    DARKGRAY,
    LIGHTBLUE,
    LIGHTGREEN,
    LIGHTCYAN,
    LIGHTRED,
    LIGHTMAGENTA,
    YELLOW,
    WHITE,
};

// Write modes for lines and operations for putimage share one numbering.
enum PutOp : int { COPY_PUT = 0, XOR_PUT = 1, OR_PUT = 2, AND_PUT = 3, NOT_PUT = 4 };

enum FillPattern : int {
    EMPTY_FILL,
    SOLID_FILL,
    LINE_FILL,
    LTSLASH_FILL,
    SLASH_FILL,
    BKSLASH_FILL,
    LTBKSLASH_FILL,
    HATCH_FILL,
    XHATCH_FILL,
    INTERLEAVE_FILL,
    WIDE_DOT_FILL,
    CLOSE_DOT_FILL,
    USER_FILL,
};

enum FontId : int {
    DEFAULT_FONT = 0,
    TRIPLEX_FONT = 1,
    SMALL_FONT = 2,
    SANS_SERIF_FONT = 3,
    GOTHIC_FONT = 4
};
enum TextDirection : int { HORIZ_DIR = 0, VERT_DIR = 1 };
enum TextJustification : int {
    LEFT_TEXT = 0,
    CENTER_TEXT = 1,
    RIGHT_TEXT = 2,
    BOTTOM_TEXT = 0,
    TOP_TEXT = 2
};

// What registerbgidriver / registerbgifont take: the linked-in driver and
// fonts. Their contents are opaque; only their identity matters.
struct BgiDriver {
    const char* name;
};
struct BgiFont {
    const char* name;
    int font;  // FontId it provides
};

extern const BgiDriver EGAVGA_driver;
extern const BgiFont triplex_font;
extern const BgiFont small_font;
extern const BgiFont gothic_font;
extern const BgiFont sansserif_font;

struct viewporttype {
    int left, top, right, bottom;
    int clip;
};

struct textsettingstype {
    int font, direction, charsize, horiz, vert;
};

struct fillsettingstype {
    int pattern, color;
};

// ---- Mode control ----------------------------------------------------------

int registerbgidriver(const BgiDriver* driver);  // driver number or a negative result
int registerbgifont(const BgiFont* font);        // font number or a negative result
// Whether outtext may use `font`: DEFAULT_FONT always, stroked fonts once registered.
bool FontRegistered(int font);
void detectgraph(int* driver, int* mode);
void initgraph(int* driver, int* mode, const char* path);
int graphresult();  // last result, then reset to grOk
const char* grapherrormsg(int code);
void closegraph();
bool GraphicsActive();

int getmaxx();
int getmaxy();
int getmaxcolor();

// ---- State -----------------------------------------------------------------

void setcolor(int colour);
int getcolor();
void setbkcolor(int colour);
int getbkcolor();
void setwritemode(int mode);  // COPY_PUT or XOR_PUT, for line drawing
void setfillstyle(int pattern, int colour);
void getfillsettings(fillsettingstype* settings);
void setviewport(int left, int top, int right, int bottom, int clip);
void getviewsettings(viewporttype* viewport);
void clearviewport();
void cleardevice();

// Palette: 16 entries (colour index -> colour register) over 256 registers
// of 6-bit red, green, blue levels.
void setpalette(int index, int colour_register);
void setrgbpalette(int colour_register, int red, int green, int blue);

// ---- Pen and primitives ----------------------------------------------------

void moveto(int x, int y);
void moverel(int dx, int dy);
int getx();
int gety();
void lineto(int x, int y);
void linerel(int dx, int dy);
void line(int x1, int y1, int x2, int y2);
void rectangle(int left, int top, int right, int bottom);
void drawpoly(int num_points, const int* points);  // x, y pairs
void fillpoly(int num_points, const int* points);
void bar(int left, int top, int right, int bottom);
void circle(int x, int y, int radius);
void putpixel(int x, int y, int colour);
unsigned getpixel(int x, int y);

// ---- Images (planar layout: w-1, h-1, rows of planes 3..0, 2 tail bytes) ---

unsigned imagesize(int left, int top, int right, int bottom);
void getimage(int left, int top, int right, int bottom, void* bitmap);
void putimage(int left, int top, const void* bitmap, int op);

// ---- Text ------------------------------------------------------------------

void settextstyle(int font, int direction, int charsize);
void gettextsettings(textsettingstype* settings);
void settextjustify(int horiz, int vert);
void outtext(const char* text);
void outtextxy(int x, int y, const char* text);
int textwidth(const char* text);
int textheight(const char* text);

// ---- Access for the emulated PC itself (host window, screenshots, tests) ---

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

struct Rgb6 {
    uint8_t red, green, blue;  // 0..63
};

// Row-major colour indices, kScreenWidth * kScreenHeight bytes.
const uint8_t* ScreenPixels();
// The 6-bit levels that colour index `index` is shown in now.
Rgb6 ShownColour(int index);
// Rises on every change of the screen or of the colours it is shown in.
uint64_t ScreenGeneration();
// Writes the screen as an indexed PNG; false (with a message that names the
// path in *error when given) on failure.
bool SaveScreenshot(const char* path, std::string* error = nullptr);

// Called by initgraph after the mode is set and by closegraph before it is
// left; the machine installs these to open and close the window.
using GraphicsModeHook = void (*)();
void SetGraphicsModeHooks(GraphicsModeHook on_open, GraphicsModeHook on_close);

// Called after a drawing call changed the screen or its colours (all but
// putpixel, which must stay a bare store), so that a window shows what a busy
// program draws between its input polls. The machine installs it while a
// window is open.
using ScreenDrawnHook = void (*)();
void SetScreenDrawnHook(ScreenDrawnHook hook);

// What detectgraph reports (DOSPC_ADAPTER): a driver number of the list above.
void SetInstalledAdapter(int driver);

// Forgets every registration and all drawing state (tests). The installed
// adapter and the mode hooks are machine wiring and stay.
void ResetGraphics();

}  // namespace dospc
