/*
 * Builds a MachineConfig from the DOSPC_* environment variables. Each reader leaves its target
 * alone when the variable is unset or empty, so the defaults in MachineConfig stand. A value it
 * does not accept gives false and a message naming the variable. ReadMachineConfig chains the
 * readers, stops at the first failure and hands over the result only when all have passed.
 */
#include <array>
#include <charconv>
#include <cstdlib>
#include <string_view>

#include "dospc/machine/machine.h"

namespace dospc {
namespace {

// LIM EMS 4.0 addresses at most 32 MiB.
constexpr uint32_t kMaxEmsKb = 32768;

// The variable's value; nullopt-like empty view when unset or empty.
std::string_view Variable(const char* name) {
    const char* value = std::getenv(name);
    // A string_view must not be built from a null pointer, so an unset variable is turned into an
    // empty view here.
    return value == nullptr ? std::string_view{} : std::string_view{value};
}

bool ReadFlag(const char* name, bool* flag, std::string* error) {
    const std::string_view value = Variable(name);
    if (value.empty()) {
        return true;
    }
    if (value == "0" || value == "1") {
        *flag = value == "1";
        return true;
    }
    *error = std::string(name) + ": unknown value '" + std::string(value) + "' (0 or 1)";
    return false;
}

// Unlike a plain flag this has three outcomes: unset keeps kProgramDefault, which lets
// RunsHeadless go by the program's own preference.
bool ReadScreen(ScreenSetting* screen, std::string* error) {
    const std::string_view value = Variable("DOSPC_HEADLESS");
    if (value.empty()) {
        return true;
    }
    if (value == "0" || value == "1") {
        *screen = value == "1" ? ScreenSetting::kHeadless : ScreenSetting::kWindow;
        return true;
    }
    *error = "DOSPC_HEADLESS: unknown value '" + std::string(value) + "' (0 or 1)";
    return false;
}

bool ReadAdapter(Adapter* adapter, std::string* error) {
    struct Named {
        std::string_view name;
        Adapter adapter;
    };
    constexpr std::array<Named, 4> kAdapters{{
        {"vga", Adapter::kVga},
        {"8514", Adapter::k8514},
        {"ega", Adapter::kEga},
        {"cga", Adapter::kCga},
    }};
    const std::string_view value = Variable("DOSPC_ADAPTER");
    if (value.empty()) {
        return true;
    }
    for (const Named& named : kAdapters) {
        // The match is exact and case-sensitive: "ega" is accepted, "EGA" is an error.
        if (named.name == value) {
            *adapter = named.adapter;
            return true;
        }
    }
    *error = "DOSPC_ADAPTER: unknown value '" + std::string(value) + "' (vga, 8514, ega or cga)";
    return false;
}

bool ReadEmsKb(uint32_t* kilobytes, std::string* error) {
    const std::string_view value = Variable("DOSPC_EMS_KB");
    if (value.empty()) {
        return true;
    }
    uint32_t parsed = 0;
    const char* end = value.data() + value.size();
    const auto [stop, failure] = std::from_chars(value.data(), end, parsed);
    // All three tests are needed: "abc" or a number too big for 32 bits sets failure, "4096k"
    // stops before the end, and 32769 is over the limit, while 32768 still passes.
    if (failure != std::errc{} || stop != end || parsed > kMaxEmsKb) {
        *error = "DOSPC_EMS_KB: unknown value '" + std::string(value) + "' (kilobytes from 0 to " +
                 std::to_string(kMaxEmsKb) + ")";
        return false;
    }
    *kilobytes = parsed;
    return true;
}

}  // namespace

bool ReadMachineConfig(MachineConfig* config, std::string* error) {
    // Filled locally so that a failure halfway leaves the caller's config unchanged.
    MachineConfig read;
    if (!ReadScreen(&read.screen, error) || !ReadFlag("DOSPC_MOUSE", &read.mouse, error) ||
        !ReadFlag("DOSPC_MUTE", &read.mute, error) || !ReadAdapter(&read.adapter, error) ||
        !ReadEmsKb(&read.ems_kb, error)) {
        return false;
    }
    // Paths are not checked here; an empty one means no script, and PowerOnWith reports a script
    // that fails to load.
    read.script_path = std::string(Variable("DOSPC_SCRIPT"));
    read.screenshot_path = std::string(Variable("DOSPC_SCREENSHOT"));
    *config = std::move(read);
    return true;
}

}  // namespace dospc
