// libFuzzer target: any text as a script of the headless runs. A script is
// either refused with "FILE:LINE: reason" naming one of its lines, or every
// action it gives stays on the screen and among the 16 colours and can be
// played to the end without touching memory it should not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "dospc/graphics/graphics.h"
#include "dospc/script/script.h"
#include "fuzz/fuzz_support.h"

namespace {

using fuzz_support::Check;

constexpr char kFileName[] = "fuzz.txt";
// Longer than the longest wait a script can ask for (2^32 - 1 ms).
constexpr uint64_t kPollStepUs = uint64_t{1} << 43;

int LineCount(std::string_view text) {
    int lines = 1;
    for (char c : text) lines += c == '\n';
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        fuzz_support::PowerOnHeadless(0);
        test_support::OpenVga();
        return true;
    }();
    (void)ready;

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    dospc::Script script;
    std::string error;
    const int lines = LineCount(text);
    if (!dospc::ParseScript(text, kFileName, &script, &error)) {
        const std::string prefix = std::string(kFileName) + ":";
        Check(error.compare(0, prefix.size(), prefix) == 0, "refusal names the file");
        const int line = std::atoi(error.c_str() + prefix.size());
        Check(line >= 1 && line <= lines, "refusal names a line of the script", line, lines);
        return 0;
    }

    for (dospc::ScriptAction& action : script.actions) {
        Check(action.line >= 1 && action.line <= lines, "action's line", action.line, lines);
        Check(action.x >= 0 && action.x < dospc::kScreenWidth, "x on the screen", action.x);
        Check(action.y >= 0 && action.y < dospc::kScreenHeight, "y on the screen", action.y);
        Check(action.colour >= 0 && action.colour < 16, "expected colour", action.colour);
        // Pictures would land in the fuzzer's folder; their writing is tested elsewhere.
        if (action.kind == dospc::ScriptActionKind::kScreenshot) {
            action.kind = dospc::ScriptActionKind::kWait;
            action.wait_ms = 0;
        }
    }

    const size_t actions = script.actions.size();
    dospc::ScriptStart(std::move(script));
    uint64_t now_us = 0;
    size_t fired = 0;
    const size_t poll_limit = (actions + 1) * (dospc::kPollsPerAction + 1);
    for (size_t poll = 0; poll < poll_limit && !dospc::ScriptUsedUp(); ++poll) {
        now_us += kPollStepUs;
        const dospc::ScriptResult result = dospc::ScriptPoll(now_us);
        if (result.event != dospc::ScriptEvent::kNone) ++fired;
    }
    Check(dospc::ScriptUsedUp(), "script played to the end", static_cast<long>(fired),
          static_cast<long>(actions));
    Check(fired == actions, "every action fired once", static_cast<long>(fired),
          static_cast<long>(actions));
    return 0;
}
