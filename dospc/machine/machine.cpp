#include "dospc/machine/machine.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "dospc/bios/bios.h"
#include "dospc/bios/keys.h"
#include "dospc/clock/clock.h"
#include "dospc/dos/dos.h"
#include "dospc/ems/ems.h"
#include "dospc/graphics/graphics.h"
#include "dospc/host/host.h"
#include "dospc/machine/terminal.h"
#include "dospc/memory/interrupts.h"
#include "dospc/memory/memory.h"
#include "dospc/mouse/mouse.h"
#include "dospc/script/script.h"
#include "dospc/speaker/speaker.h"

namespace dospc {
namespace {

// Polls in a row with nothing happening after which the host may nap.
constexpr int kIdlePolls = 64;
// A real-time delay keeps the window live at this interval.
constexpr uint64_t kDelaySliceUs = 10'000;
// The nap of an idle real-time poll.
constexpr uint64_t kIdleNapUs = 1000;
// The longest wait of an idle window run while a script plays.
constexpr uint64_t kScriptIdleWaitUs = 10'000;

// Never reset: a power-on must not make an old count current again.
uint64_t poll_count = 0;

MachineConfig HeadlessDefaults() {
    MachineConfig config;
    config.screen = ScreenSetting::kHeadless;
    return config;
}

bool RunsHeadless(ScreenSetting setting, ProgramScreen program_screen) {
    switch (setting) {
        case ScreenSetting::kWindow:
            return false;
        case ScreenSetting::kHeadless:
            return true;
        case ScreenSetting::kProgramDefault:
            break;
    }
    return program_screen == ProgramScreen::kOffScreen;
}

struct MachineState {
    MachineConfig config = HeadlessDefaults();
    std::string program_name;
    // No window is tried: asked for, or none could be opened.
    bool headless = true;
    bool window_open = false;
    // The program has checked the keyboard with no script and no window, so
    // the terminal (when there is one) feeds the keyboard.
    bool terminal_keys = false;
    bool stdin_is_terminal = false;
    bool exiting = false;
    bool closing = false;
    // Graphics mode is being left: ending the run must not leave it again.
    bool leaving_graphics = false;
    int status_override = -1;
    // For telling an idle program from a busy one.
    int quiet_polls = 0;
    uint64_t screen_generation = 0;
    int pointer_x = 0;
    int pointer_y = 0;
    uint16_t buttons = 0;
    bool keys_waiting = false;
};

MachineState state;

// Filled by static initialisers, so reached through a function: it must
// exist before the first of them runs.
std::vector<StateReset>& PowerOnResets() {
    static std::vector<StateReset> resets;
    return resets;
}
// Set by the program or a test, so kept across power-on.
ExitInterceptor exit_interceptor = nullptr;
CloseHandler close_handler = nullptr;

int DriverOfAdapter(Adapter adapter) {
    switch (adapter) {
        case Adapter::kVga:
            return VGA;
        case Adapter::k8514:
            return IBM8514;
        case Adapter::kEga:
            return EGA;
        case Adapter::kCga:
            return CGA;
    }
    return VGA;
}

[[noreturn]] void StopRun(const std::string& message, int status) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", message.c_str());
    MachineExit(status);
}

void HandleCloseRequest() {
    if (state.closing || state.exiting) {
        return;
    }
    state.closing = true;
    if (close_handler != nullptr) {
        close_handler();
    }
    MachineExit(0);
}

// A drawing call in a window run: a busy program that draws without polling
// still has its screen shown, at the window's frame rate.
void OnScreenDrawn() {
    if (state.window_open && !state.exiting) {
        HostPump(ClockNowUs(), false, 0);
    }
}

// The hand goes on from where the program put the pointer.
void OnProgramMovedMouse(int x_px, int y_px) {
    if (state.window_open && !state.exiting) {
        HostMovePointer(x_px, y_px);
    }
}

void HandleWindowLoss(WindowLoss loss);

void OnGraphicsOpen() {
    if (state.headless || state.window_open) {
        return;
    }
    if (HostOpenWindow(state.program_name.c_str(), state.config.mute)) {
        state.window_open = true;
        HostSetLossHandler(&HandleWindowLoss);
        SetScreenDrawnHook(&OnScreenDrawn);
        return;
    }
    // No display: carry on headless, with repeatable time from here on.
    state.headless = true;
    ClockSetMode(ClockMode::kVirtual);
}

void OnGraphicsClose() {
    state.leaving_graphics = true;
    const std::string& path = state.config.screenshot_path;
    if (!path.empty()) {
        std::string reason;
        if (!SaveScreenshot(path.c_str(), &reason)) {
            // Reported and remembered, not acted on: the program's own
            // clean-up (removing an unfinished file) and its messages come
            // first, and the end of the run turns only a clean status into
            // a failure.
            std::fflush(stdout);
            std::fprintf(stderr, "DOSPC_SCREENSHOT: %s\n", reason.c_str());
            state.status_override = kBadSetupStatus;
        }
    }
    if (state.window_open) {
        SetScreenDrawnHook(nullptr);
        HostCloseWindow();
        state.window_open = false;
    }
    state.leaving_graphics = false;
}

// The window went away under the program (the display's connection, or the
// window destroyed from outside): the run ends with one line and status 1,
// after the program's close handling, as it cannot go on unseen.
void HandleWindowLoss(WindowLoss loss) {
    if (state.exiting || state.closing) {
        return;
    }
    state.closing = true;
    state.window_open = false;
    SetScreenDrawnHook(nullptr);
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n",
                 loss == WindowLoss::kDisplay ? kDisplayLostMessage : kWindowDestroyedMessage);
    // Whatever status the close handling ends with, the run failed.
    state.status_override = kWindowLostStatus;
    if (close_handler != nullptr) {
        close_handler();
    }
    MachineExit(kWindowLostStatus);
}

// After the window has had its turn: a close request or a loss ends the run.
void AfterHostPump() {
    const WindowLoss loss = HostWindowLoss();
    if (loss != WindowLoss::kNone) {
        HandleWindowLoss(loss);
    } else if (HostCloseRequested()) {
        HandleCloseRequest();
    }
}

bool TerminalFeedsKeys() {
    return state.terminal_keys && !state.window_open;
}

// True when nothing will ever give the program input again.
bool NoInputLeft() {
    if (state.window_open || TerminalFeedsKeys()) {
        return false;
    }
    return !ScriptPlaying() || ScriptUsedUp();
}

// Why no input will come, in the terms the user gave the run.
const char* WaitingForeverMessage() {
    if (ScriptPlaying()) {
        return kScriptEndedMessage;
    }
    return state.stdin_is_terminal ? kNoScriptForMouseMessage : kNoScriptNoTerminalMessage;
}

void CheckWaitingForever(uint64_t now_us) {
    if (!NoInputLeft()) {
        return;
    }
    const uint64_t since_us = ScriptPlaying() ? ScriptLastActionUs() : 0;
    if (now_us >= since_us + kInputWaitLimitUs) {
        StopRun(WaitingForeverMessage(), kScriptEndedStatus);
    }
}

bool NoteActivity(bool input_fired) {
    const uint64_t generation = ScreenGeneration();
    const int x = MouseDriverX();
    const int y = MouseDriverY();
    // A press wakes the program as a move does: a program that acts on a
    // press reads the mouse a few times, and an idle wait at each read
    // could outlast a short click.
    const uint16_t buttons = MouseDriverButtons();
    const bool keys = BiosKeyAvailable();
    const bool changed = input_fired || generation != state.screen_generation ||
                         x != state.pointer_x || y != state.pointer_y ||
                         buttons != state.buttons || keys != state.keys_waiting;
    state.screen_generation = generation;
    state.pointer_x = x;
    state.pointer_y = y;
    state.buttons = buttons;
    state.keys_waiting = keys;
    state.quiet_polls = changed ? 0 : state.quiet_polls + 1;
    return MachineIdle();
}

bool ReadTerminalKeys(uint64_t now_us) {
    if (!TerminalFeedsKeys()) {
        return false;
    }
    std::vector<KeyStroke> keys;
    TerminalReadKeys(&keys);
    for (const KeyStroke key : keys) {
        KeyboardInput(key, now_us);
    }
    return !keys.empty();
}

void PlayScript(uint64_t now_us, bool* fired) {
    ScriptResult result = ScriptPoll(now_us);
    switch (result.event) {
        case ScriptEvent::kNone:
            return;
        case ScriptEvent::kInput:
            *fired = true;
            return;
        case ScriptEvent::kClose:
            HandleCloseRequest();
            return;
        case ScriptEvent::kStop:
            StopRun(result.message, result.exit_status);
    }
}

// How long an idle program may sleep in the window's wait: until the BIOS
// tick count next changes, the only time a waiting program can see pass
// (its caret blinks on it); a script's next step is not known, so with one
// the wait stays short.
// A release the driver holds for a quick click is let go on time too.
uint64_t IdleWaitLimitUs(uint64_t now_us) {
    uint64_t limit_us = 0;
    if (ScriptPlaying() && !ScriptUsedUp()) {
        limit_us = kScriptIdleWaitUs;
    } else {
        const uint64_t next_tick = uint64_t{TicksAfterUs(now_us)} + 1;
        const uint64_t tick_us = (next_tick * 65536ULL * 1'000'000ULL + kPitHz - 1) / kPitHz;
        limit_us = tick_us > now_us ? tick_us - now_us : 0;
    }
    const uint64_t release_due_us = MouseHeldReleaseDueUs();
    if (release_due_us != 0) {
        limit_us = std::min(limit_us, release_due_us > now_us ? release_due_us - now_us : 0);
    }
    return limit_us;
}

// The driver's poll: the machine's input first, then its time.
uint64_t MousePoll() {
    MachinePoll();
    return ClockNowUs();
}

void Tick() {
    if (GetClockMode() == ClockMode::kVirtual) {
        ClockAdvanceUs(kPollStepUs);
    }
    BiosTimerUpdate(ClockNowUs());
}

}  // namespace

void PowerOn(const char* program_name, ProgramScreen program_screen) {
    MachineConfig config;
    std::string error;
    if (!ReadMachineConfig(&config, &error)) {
        StopRun(error, kBadSetupStatus);
    }
    PowerOnWith(config, program_name, program_screen);
}

void PowerOnWith(const MachineConfig& config, const char* program_name,
                 ProgramScreen program_screen) {
    Script script;
    if (!config.script_path.empty()) {
        std::string error;
        if (!LoadScript(config.script_path, &script, &error)) {
            StopRun(error, kBadSetupStatus);
        }
    }
    if (state.window_open) {
        SetScreenDrawnHook(nullptr);
        HostCloseWindow();
    }
    state = MachineState{};
    state.config = config;
    state.program_name = program_name != nullptr ? program_name : "";
    state.headless = RunsHeadless(config.screen, program_screen);
    state.stdin_is_terminal = TerminalIsInput();

    MemoryReset();
    RemoveAllServices();
    ClockReset(state.headless ? ClockMode::kVirtual : ClockMode::kReal);
    // A headless run starts at midnight so that it repeats exactly.
    BiosReset(state.headless ? 0 : TicksAfterUs(HostTimeOfDayUs()));
    SpeakerReset();
    ResetGraphics();
    SetInstalledAdapter(DriverOfAdapter(config.adapter));
    SetGraphicsModeHooks(&OnGraphicsOpen, &OnGraphicsClose);
    MouseDriverInstall(config.mouse);
    SetMousePollHook(&MousePoll);
    SetMouseMoveHook(&OnProgramMovedMouse);
    EmsDriverInstall(EmsOptions{.kilobytes = config.ems_kb});
    ScriptStart(std::move(script));
    for (const StateReset reset : PowerOnResets()) {
        reset();
    }
}

bool AddPowerOnReset(StateReset reset) {
    std::vector<StateReset>& resets = PowerOnResets();
    if (std::find(resets.begin(), resets.end(), reset) == resets.end()) {
        resets.push_back(reset);
    }
    return true;
}

bool HeadlessRun() {
    return state.headless;
}

bool NoDisplayForWindow() {
    return state.config.screen == ScreenSetting::kProgramDefault && !state.headless &&
           state.config.script_path.empty() && !HostDisplayReachable();
}

uint64_t MachinePollCount() {
    return poll_count;
}

bool MachineIdle() {
    return state.quiet_polls >= kIdlePolls;
}

void MachinePoll() {
    ++poll_count;
    Tick();
    const uint64_t now_us = ClockNowUs();
    bool fired = ReadTerminalKeys(now_us);
    PlayScript(now_us, &fired);
    const bool idle = NoteActivity(fired);
    if (state.window_open) {
        HostPump(now_us, idle, IdleWaitLimitUs(now_us));
        AfterHostPump();
        return;
    }
    if (idle && TerminalFeedsKeys()) {
        TerminalWaitForInput(kIdleNapUs);
    } else if (idle && GetClockMode() == ClockMode::kReal) {
        ClockAdvanceUs(kIdleNapUs);
    }
    CheckWaitingForever(ClockNowUs());
}

void MachineKeyboardCheck() {
    if (!state.terminal_keys && !ScriptPlaying() && state.stdin_is_terminal) {
        state.terminal_keys = true;
    }
    if (TerminalFeedsKeys()) {
        TerminalEnterRaw();
    }
    MachinePoll();
}

void MachineDelay(uint32_t ms) {
    uint64_t remaining_us = uint64_t{ms} * 1000;
    if (GetClockMode() == ClockMode::kVirtual) {
        ClockAdvanceUs(remaining_us);
        BiosTimerUpdate(ClockNowUs());
        return;
    }
    while (remaining_us > 0) {
        const uint64_t slice_us = std::min(remaining_us, kDelaySliceUs);
        ClockAdvanceUs(slice_us);
        remaining_us -= slice_us;
        const uint64_t now_us = ClockNowUs();
        BiosTimerUpdate(now_us);
        if (state.window_open) {
            HostPump(now_us, false, 0);
            AfterHostPump();
        }
    }
}

void MachineExit(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    if (exit_interceptor != nullptr) {
        exit_interceptor(status == 0 && state.status_override >= 0 ? state.status_override
                                                                   : status);
        std::abort();  // an interceptor must not return
    }
    if (!state.exiting) {
        state.exiting = true;
        if (GraphicsActive() && !state.leaving_graphics) {
            closegraph();
        }
        if (state.window_open) {
            HostCloseWindow();
            state.window_open = false;
        }
    }
    TerminalRestore();
    std::fflush(stdout);
    // A screenshot that failed on the way out turns a clean end into a
    // failure, but never hides the reason of an earlier one.
    std::exit(status == 0 && state.status_override >= 0 ? state.status_override : status);
}

void SetExitInterceptor(ExitInterceptor interceptor) {
    exit_interceptor = interceptor;
}

void SetCloseHandler(CloseHandler handler) {
    close_handler = handler;
}

}  // namespace dospc
