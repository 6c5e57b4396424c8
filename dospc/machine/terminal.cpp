/*
 * Turns what is typed on a terminal at standard input into PC keystrokes. TerminalEnterRaw saves
 * the terminal's settings and switches to unbuffered input without echo; until it succeeds,
 * TerminalReadKeys delivers nothing. Each read takes the bytes already waiting, and
 * TranslateTerminalBytes splits them into escape sequences and single bytes, which become
 * keystrokes through TranslateKey. The saved settings and the raw flag are shared by the explicit
 * restore, the exit handler and the signal handler, so whichever comes first puts the terminal
 * back and the others do nothing.
 */
#include "dospc/machine/terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdlib>

#include "dospc/bios/keys.h"

namespace dospc {
namespace {

struct TerminalState {
    // True only while the terminal runs on our settings, which is when `saved` is valid and has to
    // be put back.
    bool raw = false;
    bool handlers_installed = false;
    termios saved{};
};

TerminalState state;

// Only async-signal-safe calls: the handler may run at any moment.
void RestoreSaved() {
    if (state.raw) {
        tcsetattr(STDIN_FILENO, TCSANOW, &state.saved);
        state.raw = false;
    }
}

extern "C" void RestoreOnSignal(int signal_number) {
    RestoreSaved();
    // With the default action back in place, raising the signal again ends the process as killed
    // by that signal, so a parent shell sees the true cause.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

extern "C" void RestoreAtExit() {
    RestoreSaved();
}

void InstallRestorers() {
    // Raw mode can be entered again after a restore, but the handlers must be registered only
    // once.
    if (state.handlers_installed) {
        return;
    }
    state.handlers_installed = true;
    std::atexit(RestoreAtExit);
    std::signal(SIGINT, RestoreOnSignal);
    std::signal(SIGTERM, RestoreOnSignal);
}

// xterm's modifier parameter is 1 + a mask of Shift 1, Alt 2, Ctrl 4.
uint8_t ModifiersOfParameter(int parameter) {
    if (parameter < 2) {
        return 0;
    }
    // For example 6 gives mask 5, which is Shift and Ctrl. A missing parameter arrives as 0 and
    // has already returned no modifiers.
    const int mask = parameter - 1;
    uint8_t mods = 0;
    if ((mask & 1) != 0) {
        mods |= kModShift;
    }
    if ((mask & 2) != 0) {
        mods |= kModAlt;
    }
    if ((mask & 4) != 0) {
        mods |= kModCtrl;
    }
    return mods;
}

// The key a CSI or SS3 sequence ends with; 0 when unknown.
uint8_t ScanOfFinal(char final_byte) {
    switch (final_byte) {
        case 'A':
            return scancode::kUp;
        case 'B':
            return scancode::kDown;
        case 'C':
            return scancode::kRight;
        case 'D':
            return scancode::kLeft;
        case 'H':
            return scancode::kHome;
        case 'F':
            return scancode::kEnd;
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            // Relies on F1 to F4 having consecutive scan codes: 'R' is 2 past 'P' and gives F3.
            return static_cast<uint8_t>(scancode::kF1 + (final_byte - 'P'));
        default:
            return 0;
    }
}

// The key of "ESC [ n ~"; 0 when unknown.
uint8_t ScanOfTilde(int number) {
    switch (number) {
        case 1:
        case 7:
            return scancode::kHome;
        case 2:
            return scancode::kIns;
        case 3:
            return scancode::kDel;
        case 4:
        case 8:
            return scancode::kEnd;
        case 5:
            return scancode::kPgUp;
        case 6:
            return scancode::kPgDn;
        default:
            break;
    }
    if (number >= 11 && number <= 15) {
        return static_cast<uint8_t>(scancode::kF1 + (number - 11));
    }
    // The numbering skips 16, so F6 starts afresh at 17: 21 gives kF1 + 9, which is F10. F11 and
    // F12 are matched by name, outside this run.
    if (number >= 17 && number <= 21) {
        return static_cast<uint8_t>(scancode::kF1 + 5 + (number - 17));
    }
    if (number == 23) {
        return scancode::kF11;
    }
    if (number == 24) {
        return scancode::kF12;
    }
    return 0;
}

// Parses "ESC [ ..." starting after the '['; returns the bytes used.
std::size_t ParseCsi(std::string_view rest, std::vector<KeyStroke>* keys) {
    // The Linux console sends F1..F5 as ESC [ [ A..E.
    if (rest.size() >= 2 && rest[0] == '[' && rest[1] >= 'A' && rest[1] <= 'E') {
        keys->push_back(TranslateKey(static_cast<uint8_t>(scancode::kF1 + (rest[1] - 'A')), 0, 0));
        return 2;
    }
    std::array<int, 2> parameters{0, 0};
    std::size_t count = 0;
    std::size_t at = 0;
    for (; at < rest.size(); ++at) {
        const char c = rest[at];
        if (c >= '0' && c <= '9') {
            // Parameters past the second are skipped over without being stored.
            if (count < parameters.size()) {
                parameters[count] = parameters[count] * 10 + (c - '0');
            }
        } else if (c == ';') {
            ++count;
        } else if (c >= 0x40 && c <= 0x7E) {
            break;
        }
    }
    if (at == rest.size()) {
        return rest.size();  // cut off: drop it
    }
    const char final_byte = rest[at];
    const uint8_t scan = final_byte == '~' ? ScanOfTilde(parameters[0]) : ScanOfFinal(final_byte);
    // An unknown sequence yields no key but is still consumed, so its bytes do not show up as
    // typed characters.
    if (scan != 0) {
        keys->push_back(TranslateKey(scan, 0, ModifiersOfParameter(parameters[1])));
    }
    return at + 1;
}

// One byte that is not part of an escape sequence.
void TranslateByte(uint8_t byte, uint8_t mods, std::vector<KeyStroke>* keys) {
    switch (byte) {
        case '\r':
            keys->push_back(TranslateKey(scancode::kEnter, 13, mods));
            return;
        case '\n':
            // Raw mode leaves carriage return and line feed distinct: Enter sends the first,
            // Ctrl+J the second, which is passed on as Ctrl+Enter.
            keys->push_back(TranslateKey(scancode::kEnter, 10, mods | kModCtrl));
            return;
        case '\t':
            keys->push_back(TranslateKey(scancode::kTab, 9, mods));
            return;
        case 0x08:
        case 0x7F:
            keys->push_back(TranslateKey(scancode::kBackspace, 8, mods));
            return;
        default:
            break;
    }
    // Control bytes stand for Ctrl with a letter: 3 becomes Ctrl+C. Bytes 8, 9, 10 and 13 were
    // handled above, so Ctrl+H, for one, comes out as Backspace.
    if (byte >= 1 && byte <= 26) {
        const auto letter = static_cast<char>('a' + byte - 1);
        keys->push_back(TranslateKey(ScanCodeForChar(letter), 0, mods | kModCtrl));
        return;
    }
    if (byte >= 0x20 && byte < 0x7F) {
        const uint8_t scan = ScanCodeForChar(static_cast<char>(byte));
        keys->push_back(TranslateKey(scan, byte, mods));
    }
    // Anything else (NUL, other controls, bytes of UTF-8 text) has no PC key.
}

}  // namespace

void TranslateTerminalBytes(std::string_view bytes, std::vector<KeyStroke>* keys) {
    constexpr char kEscape = 0x1B;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const char c = bytes[at];
        if (c != kEscape) {
            TranslateByte(static_cast<uint8_t>(c), 0, keys);
            ++at;
            continue;
        }
        // An escape with nothing after it, or followed by another escape, is the Esc key itself.
        // Only one byte is used, so the second escape is examined on its own in the next round.
        if (at + 1 == bytes.size() || bytes[at + 1] == kEscape) {
            keys->push_back(TranslateKey(scancode::kEsc, 27, 0));
            ++at;
            continue;
        }
        const char introducer = bytes[at + 1];
        const std::string_view rest = bytes.substr(at + 2);
        if (introducer == '[') {
            at += 2 + ParseCsi(rest, keys);
        } else if (introducer == 'O' && !rest.empty() && ScanOfFinal(rest[0]) != 0) {
            keys->push_back(TranslateKey(ScanOfFinal(rest[0]), 0, 0));
            at += 3;
        } else {
            // A terminal sends Alt with a key as an escape before that key's byte, so "ESC x" is
            // Alt+X.
            TranslateByte(static_cast<uint8_t>(introducer), kModAlt, keys);
            at += 2;
        }
    }
}

bool TerminalIsInput() {
    return isatty(STDIN_FILENO) == 1;
}

void TerminalEnterRaw() {
    if (state.raw || !TerminalIsInput()) {
        return;
    }
    termios raw{};
    if (tcgetattr(STDIN_FILENO, &state.saved) != 0) {
        return;
    }
    // Registered once the settings are saved but before they change, so an exit from raw mode
    // finds its restorer in place.
    InstallRestorers();
    raw = state.saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
    // Without ISIG, Ctrl+C reaches the program as a keystroke instead of raising SIGINT; without
    // ICANON, bytes arrive before Enter is pressed.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    // Zero for both makes read return at once when nothing is waiting, so a machine poll does not
    // stall on the keyboard.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
        state.raw = true;
    }
}

void TerminalRestore() {
    RestoreSaved();
}

void TerminalReadKeys(std::vector<KeyStroke>* keys) {
    // Outside raw mode the read could block until a whole line was typed.
    if (!state.raw) {
        return;
    }
    std::array<char, 256> bytes{};
    const ssize_t got = read(STDIN_FILENO, bytes.data(), bytes.size());
    if (got > 0) {
        TranslateTerminalBytes(std::string_view(bytes.data(), static_cast<std::size_t>(got)), keys);
    }
}

void TerminalWaitForInput(uint64_t us) {
    pollfd input{.fd = STDIN_FILENO, .events = POLLIN, .revents = 0};
    // poll counts in milliseconds: 1000 us waits up to 1 ms, anything less does not wait. Input
    // ends the wait early and stays unread for the next TerminalReadKeys.
    poll(&input, 1, static_cast<int>(us / 1000));
}

}  // namespace dospc
