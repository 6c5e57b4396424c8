// A small program for end-to-end runs of the emulated PC. A left click stamps
// a square in the current colour; digits pick the colour and Up steps it;
// letters are written along the top; 'w' draws a bar as long as the BIOS
// tick count; Enter beeps; Esc ends.
#include <cstdio>

#include "dospc/dos/dos.h"
#include "dospc/graphics/graphics.h"
#include "dospc/machine/machine.h"
#include "dospc/memory/interrupts.h"
#include "dospc/memory/memory.h"
#include "dospc/mouse/mouse.h"

namespace {

using namespace dospc;

constexpr uint8_t kUpScan = 72;
constexpr int kStampHalf_px = 4;

int colour = RED;
int letters_written = 0;

void Stamp(int x, int y) {
    setfillstyle(SOLID_FILL, colour);
    bar(x - kStampHalf_px, y - kStampHalf_px, x + kStampHalf_px, y + kStampHalf_px);
}

void TickBar() {
    const unsigned ticks = PeekWord(kBiosDataSegment, kTimerTicksOffset);
    setfillstyle(SOLID_FILL, colour);
    bar(0, 470, static_cast<int>(ticks % 640), 479);
}

void WriteLetter(char letter) {
    const char text[2] = {letter, '\0'};
    setcolor(colour);
    outtextxy(10 + 8 * letters_written, 10, text);
    ++letters_written;
}

// False once the program should end.
bool HandleKey() {
    const int c = getch();
    if (c == 27) {
        return false;
    }
    if (c == 0) {
        if (getch() == kUpScan) {
            colour = (colour + 1) % 16;
        }
    } else if (c >= '0' && c <= '9') {
        colour = c - '0';
    } else if (c == 'w') {
        TickBar();
    } else if (c == 13) {
        sound(440);
        delay(100);
        nosound();
    } else if (c > ' ' && c < 127) {
        WriteLetter(static_cast<char>(c));
    }
    return true;
}

}  // namespace

int main() {
    PowerOn("script-demo");
    SetCloseHandler([] { std::printf("closed by request\n"); });
    std::printf("demo started\n");

    registerbgidriver(&EGAVGA_driver);
    int driver = DETECT;
    int mode = 0;
    initgraph(&driver, &mode, "");
    setfillstyle(SOLID_FILL, BLUE);
    bar(0, 0, 639, 479);
    Regs reset{.ax = 0};
    int86(kMouseVector, &reset);

    for (;;) {
        Regs presses{.ax = 5, .bx = 0};
        int86(kMouseVector, &presses);
        if (presses.bx > 0) {
            Stamp(presses.cx, presses.dx);
        }
        if (kbhit() != 0 && !HandleKey()) {
            break;
        }
    }
    closegraph();
    std::printf("demo ended\n");
    dospc::exit(0);
}
