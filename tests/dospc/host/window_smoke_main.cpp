// A small program in a real window for the smoke test: it draws, shows the
// mouse pointer and reports every left press and key it reads, until the
// window is closed. The key 'm' moves the pointer to (400, 250) instead.
// Presses are read as programs do: counted by the driver ("click"), or,
// after the key 's', seen in the button state ("down"); 'c' goes back.
#include <sys/prctl.h>

#include <cstdio>

#include "dospc/dos/dos.h"
#include "dospc/graphics/graphics.h"
#include "dospc/host/host.h"
#include "dospc/machine/machine.h"
#include "dospc/mouse/mouse.h"

namespace {

void Report(const char* format, int a = 0, int b = 0) {
    std::printf(format, a, b);
    std::fflush(stdout);
}

void OnClose() {
    Report("close handler\n");
}

}  // namespace

int main() {
    using namespace dospc;
    // A test may attach strace to hold one of the window's writes; where
    // only a process's ancestors may trace it, this lets the test do so.
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    PowerOn("hostsmoke");
    registerbgidriver(&EGAVGA_driver);
    int driver = DETECT;
    int mode = 0;
    initgraph(&driver, &mode, "");
    if (graphresult() != grOk || !HostWindowOpen()) {
        Report("no window\n");
        return 3;
    }
    SetCloseHandler(OnClose);
    setfillstyle(SOLID_FILL, BLUE);
    bar(100, 30, 300, 200);
    setcolor(YELLOW);
    rectangle(0, 0, getmaxx(), getmaxy());

    Regs regs;
    regs.ax = 0;  // reset
    int86(kMouseVector, &regs);
    if (regs.ax != 0xFFFF) {
        Report("no mouse\n");
        return 4;
    }
    regs = Regs{};
    regs.ax = 1;  // show the pointer
    int86(kMouseVector, &regs);
    Report("ready\n");

    bool by_state = false;
    bool left_down = false;
    for (;;) {
        regs = Regs{};
        if (by_state) {
            regs.ax = 3;  // position and buttons
            int86(kMouseVector, &regs);
            const bool down = (regs.bx & 1) != 0;
            if (down && !left_down) {
                Report("down %d %d\n", regs.cx, regs.dx);
            }
            left_down = down;
        } else {
            regs.ax = 5;  // press data of the left button
            regs.bx = 0;
            int86(kMouseVector, &regs);
            if (regs.bx > 0) {
                Report("click %d %d\n", regs.cx, regs.dx);
            }
        }
        if (kbhit() != 0) {
            const int c = getch();
            if (c == 0) {
                Report("key 0 %d\n", getch());
            } else if (c == 'm') {
                regs = Regs{};
                regs.ax = 4;  // set the pointer's position
                regs.cx = 400;
                regs.dx = 250;
                int86(kMouseVector, &regs);
                Report("moved\n");
            } else if (c == 's' || c == 'c') {
                by_state = c == 's';
                left_down = false;
                regs = Regs{};
                regs.ax = 5;  // presses made meanwhile are not this mode's
                int86(kMouseVector, &regs);
                Report(by_state ? "by state\n" : "by count\n");
            } else {
                Report("key %d\n", c);
            }
        }
    }
}
