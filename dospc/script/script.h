// Scripted input: a text file of actions, one a line, that stands in for the
// user. Actions fire one at a time as the program polls for input, so a run
// is repeatable whatever loop the program waits in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dospc/bios/bios.h"
#include "dospc_machine_face.h"  // machine face: not for programs or the toolkit

namespace dospc {

enum class ScriptActionKind {
    kMove,
    kPress,
    kRelease,
    kTap,  // press and release in one instant
    kKey,
    kWait,
    kScreenshot,
    kExpectPixel,
    kClose
};

enum class ScriptButton { kLeft = 0, kRight = 1 };

struct ScriptAction {
    ScriptActionKind kind = ScriptActionKind::kClose;
    int line = 0;  // in the script file, for messages
    int x = 0;
    int y = 0;
    ScriptButton button = ScriptButton::kLeft;
    KeyStroke key{};
    uint32_t wait_ms = 0;
    std::string path;  // screenshot file
    int colour = 0;    // expected colour index
};

struct Script {
    std::string file;
    std::vector<ScriptAction> actions;
};

// Parses a whole script. A malformed line gives false and "FILE:LINE: reason"
// in *error. `click` becomes move, press, release; `tap` move and tap; `type`
// one key a character.
bool ParseScript(std::string_view text, std::string_view file, Script* script, std::string* error);
// Longest script read: far beyond any run's, short of what a wrong name
// (a log, a disk image) would take to read.
inline constexpr std::size_t kMaxScriptBytes = std::size_t{1} << 20;

// Reads and parses the file or pipe at `path`, at most kMaxScriptBytes; any
// other kind of file, or a longer one, gives false and "FILE: reason".
bool LoadScript(const std::string& path, Script* script, std::string* error);

// ---- Playing ---------------------------------------------------------------

// Polls the program makes between two actions: enough for any loop to see a
// press before its release.
inline constexpr int kPollsPerAction = 8;

enum class ScriptEvent {
    kNone,   // nothing fired
    kInput,  // an action fired
    kClose,  // the script asks to close the window
    kStop,   // the run must end with `exit_status` after printing `message`
};

struct ScriptResult {
    ScriptEvent event = ScriptEvent::kNone;
    int exit_status = 0;
    std::string message;
};

// Starts playing `script` from its first action (an empty script: no script).
void ScriptStart(Script script);
bool ScriptPlaying();
// True once every action has fired.
bool ScriptUsedUp();
// Called with an action's index once it has fired, before the program sees
// its input: a watcher of the run (the viewer's fuzz target) sees the screen
// as the user acted on it. Kept across power-ons; nullptr for none.
using ScriptFiredHook = void (*)(std::size_t index);
void SetScriptFiredHook(ScriptFiredHook hook);
// Emulated time at which the last action fired.
uint64_t ScriptLastActionUs();

// One input poll: fires the next action when it is due.
ScriptResult ScriptPoll(uint64_t now_us);

}  // namespace dospc
