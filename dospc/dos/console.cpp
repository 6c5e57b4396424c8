// The console half of the DOS run-time: lines, keys, the speaker and delays.
#include <unistd.h>

#include <climits>
#include <cstring>

#include "dospc/bios/bios.h"
#include "dospc/clock/clock.h"
#include "dospc/dos/dos.h"
#include "dospc/machine/machine.h"
#include "dospc/machine/terminal.h"
#include "dospc/speaker/speaker.h"

namespace dospc {
namespace {

struct ConsoleState {
    // getch gives an extended key as 0, then this on the next call.
    bool scan_pending = false;
    uint8_t pending_scan = 0;
};

ConsoleState state;

// A power-on forgets a second byte that getch has not yet returned.
void ResetConsole() {
    state = ConsoleState{};
}
[[maybe_unused]] const bool kResetAtPowerOn = AddPowerOnReset(&ResetConsole);

void DropRestOfLine() {
    for (int c = std::getc(stdin); c != EOF && c != '\n'; c = std::getc(stdin)) {
    }
}

}  // namespace

char* gets(char* buf, std::size_t size) {
    std::fflush(stdout);
    // The line is typed with the terminal's own echo and editing.
    TerminalRestore();
    if (buf == nullptr || size == 0) {
        return nullptr;
    }
    if (size == 1) {
        const int c = std::getc(stdin);
        if (c == EOF) {
            return nullptr;
        }
        if (c != '\n') {
            DropRestOfLine();
        }
        buf[0] = '\0';
        return buf;
    }
    const int capacity = size > INT_MAX ? INT_MAX : static_cast<int>(size);
    if (std::fgets(buf, capacity, stdin) == nullptr) {
        return nullptr;
    }
    std::size_t length = std::strlen(buf);
    if (length > 0 && buf[length - 1] == '\n') {
        buf[--length] = '\0';
    } else if (!std::feof(stdin)) {
        // The line goes on past the buffer. A "\r\n" that just missed it
        // is still the line break.
        const int next = std::getc(stdin);
        if (next != '\n' && next != EOF) {
            DropRestOfLine();
        }
    }
    if (length > 0 && buf[length - 1] == '\r') {
        buf[--length] = '\0';
    }
    return buf;
}

int kbhit() {
    // A prompt written without a line break must show before the wait.
    std::fflush(stdout);
    MachineKeyboardCheck();
    return state.scan_pending || BiosKeyAvailable() ? 1 : 0;
}

int getch() {
    std::fflush(stdout);
    if (state.scan_pending) {
        state.scan_pending = false;
        return state.pending_scan;
    }
    KeyStroke key;
    while (!BiosKeyPop(&key)) {
        MachineKeyboardCheck();
    }
    if (key.character == 0) {
        state.scan_pending = true;
        state.pending_scan = key.scan;
    }
    return key.character;
}

void clrscr() {
    // Escape codes would only garble a file or a pipe.
    if (isatty(STDOUT_FILENO) == 1) {
        std::fputs("\x1b[H\x1b[2J", stdout);
    }
    std::fflush(stdout);
}

void sound(unsigned frequency_hz) {
    SpeakerOn(frequency_hz, ClockNowUs());
}

void nosound() {
    SpeakerOff(ClockNowUs());
}

void delay(unsigned ms) {
    std::fflush(stdout);
    MachineDelay(ms);
}

uint64_t ElapsedUs() {
    return ClockNowUs();
}

}  // namespace dospc
