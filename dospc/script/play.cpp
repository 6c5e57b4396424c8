/*
 * Plays a parsed script in place of the user. ScriptStart stores the script and clears the
 * progress of the last one; after that the program calls ScriptPoll with the current time, and
 * each call fires one action at most. Fire sends mouse and key actions on to the emulated devices
 * and handles waits, screenshots and pixel checks itself. The result tells the caller whether to
 * go on, close or stop. All progress lives in one global state, so only one script plays at a
 * time.
 */
#include <utility>

#include "dospc/bios/keys.h"
#include "dospc/graphics/graphics.h"
#include "dospc/mouse/mouse.h"
#include "dospc/script/script.h"

namespace dospc {
namespace {

// Status of a run that a failed expect-pixel ends.
constexpr int kExpectFailedStatus = 99;
// Status of a run whose screenshot could not be written.
constexpr int kScreenshotFailedStatus = 2;

struct PlayerState {
    Script script;
    std::size_t next = 0;
    int polls_since_action = 0;
    // A `wait` holds the next action back until this time.
    uint64_t hold_until_us = 0;
    uint64_t last_action_us = 0;
    bool started = false;
};

PlayerState state;
// Kept outside PlayerState so that ScriptStart, which replaces the state, does not drop the hook.
ScriptFiredHook fired_hook = nullptr;

std::string Where(const ScriptAction& action) {
    return state.script.file + ":" + std::to_string(action.line) + ": ";
}

ScriptResult Fire(const ScriptAction& action, uint64_t now_us) {
    ScriptResult result{.event = ScriptEvent::kInput, .exit_status = 0, .message = {}};
    switch (action.kind) {
        case ScriptActionKind::kMove:
            MouseHostMoveTo(action.x, action.y);
            break;
        case ScriptActionKind::kPress:
            MouseHostButton(static_cast<int>(action.button), true, now_us);
            break;
        case ScriptActionKind::kRelease:
            MouseHostButton(static_cast<int>(action.button), false, now_us);
            break;
        case ScriptActionKind::kTap:
            // Both in one instant, as a window gets a quick click: the
            // driver holds the release.
            MouseHostButton(static_cast<int>(action.button), true, now_us);
            MouseHostButton(static_cast<int>(action.button), false, now_us);
            break;
        case ScriptActionKind::kKey:
            KeyboardInput(action.key, now_us);
            break;
        case ScriptActionKind::kWait:
            // Widened to 64 bits before multiplying: 5000000 ms is 5000000000 us, more than 32
            // bits hold. Firing the wait only sets the time; ScriptPoll does the holding back.
            state.hold_until_us = now_us + uint64_t{action.wait_ms} * 1000;
            break;
        case ScriptActionKind::kScreenshot: {
            std::string reason;
            if (!SaveScreenshot(action.path.c_str(), &reason)) {
                result.event = ScriptEvent::kStop;
                result.exit_status = kScreenshotFailedStatus;
                result.message = Where(action) + "screenshot " + reason;
            }
            break;
        }
        case ScriptActionKind::kExpectPixel: {
            // Pixels lie row by row, so point 10 2 on a screen 640 wide is entry 2 * 640 + 10 =
            // 1290.
            const int found = ScreenPixels()[action.y * kScreenWidth + action.x];
            if (found != action.colour) {
                result.event = ScriptEvent::kStop;
                result.exit_status = kExpectFailedStatus;
                result.message = Where(action) + "pixel " + std::to_string(action.x) + " " +
                                 std::to_string(action.y) + " has colour " + std::to_string(found) +
                                 ", expected " + std::to_string(action.colour);
            }
            break;
        }
        case ScriptActionKind::kClose:
            result.event = ScriptEvent::kClose;
            break;
    }
    return result;
}

}  // namespace

void ScriptStart(Script script) {
    state = PlayerState{};
    // Must be read before the move below, which empties `script`.
    state.started = !script.actions.empty();
    state.script = std::move(script);
}

bool ScriptPlaying() {
    return state.started;
}

bool ScriptUsedUp() {
    // Turns true as soon as the last action is taken up, even if that is a `wait` whose time has
    // yet to pass.
    return state.next >= state.script.actions.size();
}

void SetScriptFiredHook(ScriptFiredHook hook) {
    fired_hook = hook;
}

uint64_t ScriptLastActionUs() {
    return state.last_action_us;
}

ScriptResult ScriptPoll(uint64_t now_us) {
    if (!state.started || ScriptUsedUp()) {
        return ScriptResult{};
    }
    ++state.polls_since_action;
    // Both conditions must hold, and polls go on counting during a wait. The count starts at 0, so
    // even the first action waits for the eighth poll.
    if (state.polls_since_action < kPollsPerAction || now_us < state.hold_until_us) {
        return ScriptResult{};
    }
    const ScriptAction& action = state.script.actions[state.next];
    // Advanced before firing, hence the `- 1` in the index given to the hook, which is called even
    // when the result is a stop.
    ++state.next;
    state.polls_since_action = 0;
    state.last_action_us = now_us;
    ScriptResult result = Fire(action, now_us);
    if (fired_hook != nullptr) fired_hook(state.next - 1);
    return result;
}

}  // namespace dospc
