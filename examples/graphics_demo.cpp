// Draws one screen with every drawing call of the emulated VGA, the 16
// colours and the four fonts, and saves it as a PNG.
//
//   graphics_demo OUTPUT.png
#include <cstdio>
#include <string>

#include "dospc/graphics/graphics.h"

namespace {

using namespace dospc;

// Sets font, alignment and colour afresh, since these persist between calls and earlier sections
// change them. They stay set afterwards, and the swatch numbers rely on that font.
void Label(int x, int y, const char* text) {
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    settextjustify(LEFT_TEXT, TOP_TEXT);
    setcolor(WHITE);
    outtextxy(x, y, text);
}

void ColourSwatches() {
    Label(8, 8, "The 16 colours");
    for (int c = 0; c < 16; ++c) {
        setfillstyle(SOLID_FILL, c);
        // Swatches are 34 pixels wide, 38 apart; the last runs from x 578 to 611.
        bar(8 + 38 * c, 22, 8 + 38 * c + 33, 50);
        // White digits would vanish on the white swatch, so that one gets black.
        setcolor(c == WHITE ? BLACK : WHITE);
        char number[4];
        std::snprintf(number, sizeof number, "%d", c);
        outtextxy(12 + 38 * c, 26, number);
    }
}

void Primitives() {
    Label(8, 62, "line  rectangle  circle  drawpoly  fillpoly  bar  putpixel  XOR");
    setcolor(LIGHTGREEN);
    for (int i = 0; i < 6; ++i) line(10, 80 + 8 * i, 70, 140 - 8 * i);

    setcolor(YELLOW);
    rectangle(84, 78, 144, 140);
    rectangle(92, 86, 136, 132);

    setcolor(LIGHTCYAN);
    circle(186, 110, 30);
    circle(186, 110, 7);

    setcolor(LIGHTMAGENTA);
    const int zigzag[] = {230, 140, 245, 80, 260, 140, 275, 80, 290, 140};
    // The first point is not repeated, so the zigzag stays open. The star below repeats its first
    // point as the eleventh pair to close its ten corners.
    drawpoly(5, zigzag);

    setcolor(WHITE);
    setfillstyle(SOLID_FILL, RED);
    const int star[] = {340, 78,  352, 104, 380, 106, 358, 122, 366, 148, 340,
                        132, 314, 148, 322, 122, 300, 106, 328, 104, 340, 78};
    fillpoly(11, star);

    setfillstyle(SOLID_FILL, BLUE);
    bar(396, 80, 450, 140);

    for (int y = 80; y <= 140; y += 3) {
        // The result is never 0, the black of the background. Both steps are 3, so x + y moves in
        // threes and only colours 1, 4, 7, 10 and 13 appear.
        for (int x = 466; x <= 520; x += 3) putpixel(x, y, (x + y) % 15 + 1);
    }

    setfillstyle(SOLID_FILL, LIGHTGRAY);
    bar(540, 80, 630, 140);
    // White over light grey gives 15 XOR 7 = 8, dark grey; where the outlines cross, the second
    // pass restores 7.
    setwritemode(XOR_PUT);
    setcolor(WHITE);
    rectangle(550, 90, 620, 130);
    rectangle(560, 100, 630, 140);  // the overlap shows where both passed
    // The write mode persists, so without this the outlines drawn later would be XORed too.
    setwritemode(COPY_PUT);
}

void FillPatterns() {
    Label(8, 156, "The 12 fill patterns, EMPTY_FILL to CLOSE_DOT_FILL");
    for (int p = EMPTY_FILL; p <= CLOSE_DOT_FILL; ++p) {
        setfillstyle(p, LIGHTCYAN);
        const int left = 8 + 52 * p;
        bar(left, 170, left + 44, 210);
        // The outline keeps EMPTY_FILL visible, which paints background colour only.
        setcolor(DARKGRAY);
        rectangle(left, 170, left + 44, 210);
    }
}

void Images() {
    Label(8, 222, "getimage / putimage: COPY, XOR, OR, AND, NOT");
    static unsigned char image[4096];
    // Copies 41 by 41 pixels, 1681 in all, well within the buffer even at a byte each. Primitives
    // must have drawn the star first.
    getimage(330, 78, 370, 118, image);  // part of the star
    const int ops[] = {COPY_PUT, XOR_PUT, OR_PUT, AND_PUT, NOT_PUT};
    for (int i = 0; i < 5; ++i) {
        setfillstyle(SOLID_FILL, GREEN);
        // The green gives the operators something to combine with: red 4 XOR green 2 shows as 6,
        // while AND gives 0.
        bar(8 + 60 * i, 236, 8 + 60 * i + 50, 286);
        putimage(12 + 60 * i, 240, image, ops[i]);
    }
}

void Fonts() {
    Label(440, 222, "Viewports clip:");
    setviewport(440, 236, 630, 286, 1);
    setfillstyle(SOLID_FILL, BROWN);
    bar(0, 0, 190, 50);
    setcolor(YELLOW);
    // Coordinates now count from the viewport's corner. The circle spans y -15 to 65, so its top
    // and bottom are clipped.
    circle(95, 25, 40);
    // Without this, the next label at 8 300 would land at 448 536, below the screen.
    setviewport(0, 0, getmaxx(), getmaxy(), 1);

    Label(8, 300, "The four fonts:");
    settextjustify(LEFT_TEXT, TOP_TEXT);
    setcolor(WHITE);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
    outtextxy(8, 316, "DEFAULT_FONT 8x8 \x01\x03\xB2\xDB");
    setcolor(YELLOW);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
    outtextxy(8, 340, "Triplex: tiles in 16 colours");
    setcolor(LIGHTGREEN);
    settextstyle(GOTHIC_FONT, HORIZ_DIR, 3);
    outtextxy(8, 376, "Gothic: Stashing 44");
    setcolor(LIGHTCYAN);
    settextstyle(SMALL_FONT, HORIZ_DIR, 5);
    outtextxy(8, 420, "Small font, size 5, for fine print");
    setcolor(LIGHTMAGENTA);
    settextstyle(TRIPLEX_FONT, VERT_DIR, 2);
    outtextxy(600, 300, "Upward");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    // Driver and fonts are registered before initgraph so that it need not load them from disk.
    registerbgidriver(&EGAVGA_driver);
    registerbgifont(&triplex_font);
    registerbgifont(&gothic_font);
    registerbgifont(&small_font);
    int driver = VGA;
    int mode = VGAHI;
    initgraph(&driver, &mode, "");
    if (graphresult() != grOk) {
        std::fprintf(stderr, "cannot start graphics\n");
        return 1;
    }
    setfillstyle(SOLID_FILL, BLACK);
    bar(0, 0, getmaxx(), getmaxy());
    ColourSwatches();
    Primitives();
    FillPatterns();
    Images();
    Fonts();
    std::string error;
    // The picture is saved while graphics mode is still open.
    if (!SaveScreenshot(argv[1], &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    closegraph();
    return 0;
}
