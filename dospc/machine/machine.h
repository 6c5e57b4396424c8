// The emulated PC as a whole: configuration from DOSPC_* variables, power-on,
// the input poll every driver read goes through, delays and program end.
#pragma once

#include <cstdint>
#include <string>

#include "dospc_machine_face.h"  // machine face: not for programs or the toolkit

namespace dospc {

enum class Adapter { kVga, k8514, kEga, kCga };

// DOSPC_HEADLESS: unset leaves the choice to the program.
enum class ScreenSetting {
    kProgramDefault,  // unset
    kWindow,          // 0: a window whenever a display is there
    kHeadless,        // 1: no window, virtual clock
};

// Where a program draws when DOSPC_HEADLESS leaves it the choice.
enum class ProgramScreen {
    kWindowWhenDisplay,  // an interactive program
    kOffScreen,          // a command-line tool: headless unless asked for a window
};

struct MachineConfig {
    ScreenSetting screen = ScreenSetting::kProgramDefault;  // DOSPC_HEADLESS
    std::string script_path;                                // DOSPC_SCRIPT
    std::string screenshot_path;      // DOSPC_SCREENSHOT: saved when graphics mode closes
    Adapter adapter = Adapter::kVga;  // DOSPC_ADAPTER
    bool mouse = true;                // DOSPC_MOUSE=0: no mouse driver
    uint32_t ems_kb = 4096;           // DOSPC_EMS_KB: 0 installs no EMS driver
    bool mute = false;                // DOSPC_MUTE=1
};

// Reads the DOSPC_* variables. An unknown value gives false and a one-line
// message in *error.
bool ReadMachineConfig(MachineConfig* config, std::string* error);

// Reads the configuration (exit status 2 on a bad value), loads the script
// (exit status 2 on a malformed line) and powers the PC on.
void PowerOn(const char* program_name,
             ProgramScreen program_screen = ProgramScreen::kWindowWhenDisplay);
void PowerOnWith(const MachineConfig& config, const char* program_name,
                 ProgramScreen program_screen = ProgramScreen::kWindowWhenDisplay);

bool HeadlessRun();
// True when the program leaves the screen to its default, wants a window,
// has no script, and no display can be opened: a run that would go on
// unseen. Asks the display, so it is called once, before graphics mode.
bool NoDisplayForWindow();
// The same, for a run whose only display is a Wayland compositor without an
// input seat, where no window can open (HostSeatMissing).
bool NoSeatForWindow();

// One input poll: every read of the mouse position, buttons, press or release
// data and every keyboard check calls this. It advances the virtual clock,
// updates the BIOS tick count, fires due script actions and keeps the window
// live.
void MachinePoll();
// How many input polls the machine has made since it was first powered on.
// A service may keep an answer for as long as this stays the same: while a
// program computes without polling, nothing it asked for can have changed
// on its account.
uint64_t MachinePollCount();
// Whether the last poll found the program idle: many polls in a row with no
// input, no drawing and no change of the pointer, its buttons or the
// waiting keys. An idle poll of a window run may wait for the display.
bool MachineIdle();
// The poll of a keyboard check (kbhit, getch): also lets the terminal feed
// the keyboard when nothing else does.
void MachineKeyboardCheck();
// Waits `ms` emulated milliseconds, keeping the window live.
void MachineDelay(uint32_t ms);

// Virtual time one poll takes in a headless run.
inline constexpr uint64_t kPollStepUs = 1000;
// How long a headless run may wait for input it will never get.
inline constexpr uint64_t kInputWaitLimitUs = 10'000'000;
inline constexpr int kScriptEndedStatus = 3;
inline constexpr char kScriptEndedMessage[] = "script ended while the program waits for input";
inline constexpr char kNoScriptNoTerminalMessage[] =
    "no input can come: standard input is not a terminal and no script was given (DOSPC_SCRIPT)";
inline constexpr char kNoScriptForMouseMessage[] =
    "no input can come: the program waits for the mouse and no script was given (DOSPC_SCRIPT)";
inline constexpr int kBadSetupStatus = 2;
// The window went away without a close request.
inline constexpr int kWindowLostStatus = 1;

// Ends the program: closes graphics and the window, restores the terminal,
// exits with `status`. Tests install an interceptor (which must not return,
// for example by throwing) to keep their process.
[[noreturn]] void MachineExit(int status);
using ExitInterceptor = void (*)(int status);
void SetExitInterceptor(ExitInterceptor interceptor);

}  // namespace dospc
