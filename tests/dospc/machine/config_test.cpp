/*
 * Checks how ReadMachineConfig turns the DOSPC_ environment variables into a MachineConfig, and
 * the error text it gives for values it refuses. Each test first brings the environment into an
 * exact state through SetOnly, then reads it into a new config and compares the fields. The
 * environment belongs to the whole process and is the state the tests share, so the fixture clears
 * the variables again after each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dospc/machine/machine.h"

namespace dospc {
namespace {

// SetOnly clears just the names listed here. A variable missing from the list would keep its value
// from the caller's environment or from an earlier test.
constexpr const char* kVariables[] = {"DOSPC_HEADLESS", "DOSPC_SCRIPT", "DOSPC_SCREENSHOT",
                                      "DOSPC_ADAPTER",  "DOSPC_MOUSE",  "DOSPC_EMS_KB",
                                      "DOSPC_MUTE"};

struct Setting {
    const char* name;
    const char* value;
};

// Clears every known variable before setting the given ones, so a test never depends on what was
// set before it. An empty list therefore leaves them all unset.
void SetOnly(const std::vector<Setting>& settings) {
    for (const char* name : kVariables) {
        unsetenv(name);
    }
    for (const Setting& s : settings) {
        setenv(s.name, s.value, 1);
    }
}

class ConfigTest : public ::testing::Test {
   protected:
    void TearDown() override { SetOnly({}); }
};

TEST_F(ConfigTest, NothingSetGivesTheDefaults) {
    SetOnly({});
    MachineConfig config;
    // These two fields start with values other than the defaults, so the checks pass only if the
    // read writes the defaults over them.
    config.ems_kb = 1;
    config.screen = ScreenSetting::kHeadless;
    std::string error;
    ASSERT_TRUE(ReadMachineConfig(&config, &error));
    EXPECT_EQ(config.screen, ScreenSetting::kProgramDefault);
    EXPECT_TRUE(config.mouse);
    EXPECT_FALSE(config.mute);
    EXPECT_EQ(config.adapter, Adapter::kVga);
    EXPECT_EQ(config.ems_kb, 4096u);
    EXPECT_TRUE(config.script_path.empty());
    EXPECT_TRUE(config.screenshot_path.empty());
}

TEST_F(ConfigTest, EveryVariableIsRead) {
    // Most values differ from the defaults, so a variable that was ignored would show. A size of 0
    // must come back as 0 and not as the default 4096, and the space in the script path must
    // survive.
    SetOnly({{"DOSPC_HEADLESS", "1"},
             {"DOSPC_SCRIPT", "in put.txt"},
             {"DOSPC_SCREENSHOT", "out/last.png"},
             {"DOSPC_ADAPTER", "8514"},
             {"DOSPC_MOUSE", "0"},
             {"DOSPC_EMS_KB", "0"},
             {"DOSPC_MUTE", "1"}});
    MachineConfig config;
    std::string error;
    ASSERT_TRUE(ReadMachineConfig(&config, &error)) << error;
    EXPECT_EQ(config.screen, ScreenSetting::kHeadless);
    EXPECT_EQ(config.script_path, "in put.txt");
    EXPECT_EQ(config.screenshot_path, "out/last.png");
    EXPECT_EQ(config.adapter, Adapter::k8514);
    EXPECT_FALSE(config.mouse);
    EXPECT_EQ(config.ems_kb, 0u);
    EXPECT_TRUE(config.mute);
}

TEST_F(ConfigTest, HeadlessHasThreeStates) {
    struct Case {
        const char* value;  // nullptr: unset
        ScreenSetting screen;
    };
    constexpr Case kCases[] = {{nullptr, ScreenSetting::kProgramDefault},
                               {"", ScreenSetting::kProgramDefault},
                               {"0", ScreenSetting::kWindow},
                               {"1", ScreenSetting::kHeadless}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
        // A null value stands for an unset variable and must not reach setenv, which needs a real
        // string.
        if (c.value == nullptr) {
            SetOnly({});
        } else {
            SetOnly({{"DOSPC_HEADLESS", c.value}});
        }
        MachineConfig config;
        // Starting from kHeadless shows that the read replaces an old setting, as with "0", which
        // must turn it into kWindow.
        config.screen = ScreenSetting::kHeadless;
        std::string error;
        ASSERT_TRUE(ReadMachineConfig(&config, &error)) << error;
        EXPECT_EQ(config.screen, c.screen);
    }
}

TEST_F(ConfigTest, AdapterNames) {
    struct Case {
        const char* value;
        Adapter adapter;
    };
    constexpr Case kCases[] = {{"vga", Adapter::kVga},
                               {"8514", Adapter::k8514},
                               {"ega", Adapter::kEga},
                               {"cga", Adapter::kCga}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.value);
        SetOnly({{"DOSPC_ADAPTER", c.value}});
        MachineConfig config;
        std::string error;
        ASSERT_TRUE(ReadMachineConfig(&config, &error)) << error;
        EXPECT_EQ(config.adapter, c.adapter);
    }
}

TEST_F(ConfigTest, UnknownValuesAreOneLineErrors) {
    // The error must match in full: the variable's name, the value as given, then what is
    // accepted. Names are case-sensitive, so "VGA" fails where "vga" is read. For the memory size,
    // -1 and 32769 lie one step outside the range at either end, and "4M" shows that digits
    // followed by a letter are refused.
    struct Case {
        Setting setting;
        const char* error;
    };
    const Case kCases[] = {
        {{"DOSPC_HEADLESS", "yes"}, "DOSPC_HEADLESS: unknown value 'yes' (0 or 1)"},
        {{"DOSPC_HEADLESS", "2"}, "DOSPC_HEADLESS: unknown value '2' (0 or 1)"},
        {{"DOSPC_MOUSE", "off"}, "DOSPC_MOUSE: unknown value 'off' (0 or 1)"},
        {{"DOSPC_MUTE", "true"}, "DOSPC_MUTE: unknown value 'true' (0 or 1)"},
        {{"DOSPC_ADAPTER", "VGA"}, "DOSPC_ADAPTER: unknown value 'VGA' (vga, 8514, ega or cga)"},
        {{"DOSPC_ADAPTER", "herc"}, "DOSPC_ADAPTER: unknown value 'herc' (vga, 8514, ega or cga)"},
        {{"DOSPC_EMS_KB", "4M"}, "DOSPC_EMS_KB: unknown value '4M' (kilobytes from 0 to 32768)"},
        {{"DOSPC_EMS_KB", "-1"}, "DOSPC_EMS_KB: unknown value '-1' (kilobytes from 0 to 32768)"},
        {{"DOSPC_EMS_KB", "32769"},
         "DOSPC_EMS_KB: unknown value '32769' (kilobytes from 0 to 32768)"},
    };
    for (const Case& c : kCases) {
        // The first part is made a std::string because two plain C strings cannot be joined with
        // +.
        SCOPED_TRACE(std::string(c.setting.name) + "=" + c.setting.value);
        SetOnly({c.setting});
        MachineConfig config;
        std::string error;
        EXPECT_FALSE(ReadMachineConfig(&config, &error));
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
}  // namespace dospc
