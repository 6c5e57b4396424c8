/*
 * Exercises the emulated PC as a whole inside the test process: power-on, virtual time, idleness,
 * scripts, environment variables, exit statuses and screenshots. The fixture installs an
 * interceptor that turns a machine exit into an exception, and ExitStatusOf turns that exception
 * back into a status to compare. Machine state is global, so tests power on afresh, and some do so
 * again at the end to leave a plain headless machine behind. In a headless run time moves only by
 * polls and delays, which is why exact microsecond counts can be expected.
 */
#include "dospc/machine/machine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dospc/bios/bios.h"
#include "dospc/bios/keys.h"
#include "dospc/clock/clock.h"
#include "dospc/dos/dos.h"
#include "dospc/graphics/graphics.h"
#include "dospc/memory/interrupts.h"
#include "dospc/memory/memory.h"
#include "dospc/mouse/mouse.h"
#include "dospc/script/script.h"
#include "machine_test_support.h"

namespace dospc {
namespace {

using testing_support::ExitCalled;
using testing_support::Headless;
using testing_support::WriteTempFile;

// Joins the two halves of the tick count, low word first: a low word of 0x0012 and a high word of
// 1 give 0x10012. Each half is widened before the shift, so a high word of 0x8000 or more cannot
// overflow a signed int.
uint32_t BiosTicks() {
    return uint32_t{PeekWord(kBiosDataSegment, kTimerTicksOffset)} |
           uint32_t{PeekWord(kBiosDataSegment, kTimerTicksOffset + 2)} << 16;
}

class MachineTest : public ::testing::Test {
   protected:
    void SetUp() override {
        testing_support::DetachStdin();
        // Has to be in place before a power-on, because a bad script or variable ends the run from
        // inside it and would take the test process along.
        SetExitInterceptor(&testing_support::ThrowOnExit);
        SetCloseHandler(nullptr);
    }
    void TearDown() override {
        // A test may stop with graphics still open. The interceptor is still installed here, so an
        // exit during the close arrives as an exception and is dropped; it is removed only
        // afterwards.
        if (GraphicsActive()) {
            try {
                closegraph();
            } catch (const ExitCalled&) {
            }
        }
        SetCloseHandler(nullptr);
        SetExitInterceptor(nullptr);
    }

    // Runs `body`; the exit status it ends with, or -1 when it returned.
    template <typename Body>
    int ExitStatusOf(Body body) {
        // The exception unwinds out of `body`, which is how the tests leave their endless polling
        // loops. The statuses expected here are zero or positive, so -1 can only mean a normal
        // return.
        try {
            body();
        } catch (const ExitCalled& exit) {
            return exit.status;
        }
        return -1;
    }

    // Returns void because ASSERT_EQ needs that. A failed assertion leaves only this helper; the
    // calling test is marked as failed but runs on.
    static void OpenGraphics() {
        registerbgidriver(&EGAVGA_driver);
        int driver = DETECT;
        int mode = 0;
        initgraph(&driver, &mode, "");
        ASSERT_EQ(graphresult(), grOk);
    }
};

TEST_F(MachineTest, HeadlessPollsAndDelaysMoveTheVirtualClockAndTicks) {
    PowerOnWith(Headless(), "t");
    EXPECT_TRUE(HeadlessRun());
    EXPECT_EQ(ClockNowUs(), 0u);
    EXPECT_EQ(BiosTicks(), 0u) << "a headless run starts at midnight";

    // These 500 polls and the 250 rounds of two below make 1000 polls. One second in total means
    // 1000 microseconds a poll.
    for (int i = 0; i < 500; ++i) {
        MachinePoll();
    }
    // Mouse reads and keyboard checks are polls too.
    for (int i = 0; i < 250; ++i) {
        Regs regs{.ax = 3};
        int86(kMouseVector, &regs);
        kbhit();
    }
    EXPECT_EQ(ClockNowUs(), 1'000'000u);
    EXPECT_EQ(BiosTicks(), 18u);

    // Nine seconds on top of the first make ten. At about 18.2 ticks a second that is 182, not ten
    // times the 18 seen above, so rounding must not pile up from one step to the next.
    MachineDelay(9'000);
    EXPECT_EQ(ClockNowUs(), 10'000'000u);
    EXPECT_EQ(BiosTicks(), 182u);
}

// A window run waits for the display only while the program is idle; a
// press must end that at once, as a move or a key does, or every read of a
// short click could wait a timer tick.
TEST_F(MachineTest, InputAndDrawingEndIdleness) {
    struct Case {
        const char* name;
        void (*act)();
        bool wakes;
    };
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"a move", [] { MouseHostMoveTo(10, 20); }, true},
        {"a press", [] { MouseHostButton(0, true, dospc::ClockNowUs()); }, true},
        {"a right press", [] { MouseHostButton(1, true, dospc::ClockNowUs()); }, true},
        {"a key", [] { KeyboardInput(KeyStroke{.character = 'x', .scan = 0x2D}, ClockNowUs()); },
         true},
        {"drawing", [] { putpixel(5, 5, 9); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PowerOnWith(Headless(), "t");
        OpenGraphics();
        // Enough uneventful polls to make the machine idle. The assertion after them is the
        // precondition of the case: without it a machine that never idles would pass the waking
        // cases.
        for (int i = 0; i < 200; ++i) MachinePoll();
        ASSERT_TRUE(MachineIdle());
        c.act();
        // One poll lets the machine notice the act. The "nothing" case is the control, showing
        // that this poll alone does not end idleness.
        MachinePoll();
        EXPECT_EQ(MachineIdle(), !c.wakes);
    }
    PowerOnWith(Headless(), "t");
}

TEST_F(MachineTest, UnsetHeadlessLeavesTheChoiceToTheProgram) {
    struct Case {
        const char* name;
        ScreenSetting setting;
        ProgramScreen program;
        bool headless;
    };
    // Only kProgramDefault consults the program: the converter then runs headless and the viewer
    // does not. An explicit 0 or 1 wins over both kinds of program.
    constexpr Case kCases[] = {
        {"unset, viewer", ScreenSetting::kProgramDefault, ProgramScreen::kWindowWhenDisplay, false},
        {"unset, converter", ScreenSetting::kProgramDefault, ProgramScreen::kOffScreen, true},
        {"0, viewer", ScreenSetting::kWindow, ProgramScreen::kWindowWhenDisplay, false},
        {"0, converter", ScreenSetting::kWindow, ProgramScreen::kOffScreen, false},
        {"1, viewer", ScreenSetting::kHeadless, ProgramScreen::kWindowWhenDisplay, true},
        {"1, converter", ScreenSetting::kHeadless, ProgramScreen::kOffScreen, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        MachineConfig config;
        config.screen = c.setting;
        PowerOnWith(config, "t", c.program);
        EXPECT_EQ(HeadlessRun(), c.headless);
        // The clock must follow the screen choice, since a headless run has virtual time and a
        // window run real time.
        EXPECT_EQ(GetClockMode(), c.headless ? ClockMode::kVirtual : ClockMode::kReal);
    }
    // The table may end with any setting, so the machine is put back on the virtual clock for
    // whatever runs next.
    PowerOnWith(Headless(), "t");
}

TEST_F(MachineTest, PowerOnStartsAfresh) {
    PowerOnWith(Headless(), "t");
    MachineDelay(5000);
    // getch holds the second byte of an extended key, and the far heap is
    // told to fail: neither outlives a power-on.
    KeyboardInput(KeyStroke{.character = 0, .scan = 0x3B}, ClockNowUs());
    // Reads only the leading 0 of the extended key, so 0x3B is still owed to the next getch when
    // the power comes on again.
    ASSERT_EQ(getch(), 0);
    FarHeapFailOnCall(1);
    FarHeapFailAfterBytes(0);
    // Stays unread on purpose, to show that power-on empties the keyboard queue as well as the
    // half-read key.
    KeyboardInput(KeyStroke{.character = 'x', .scan = 0x2D}, ClockNowUs());
    PokeByte(0x5000, 0, 0x55);
    PowerOnWith(Headless(), "t");
    EXPECT_EQ(ClockNowUs(), 0u);
    EXPECT_EQ(BiosTicks(), 0u);
    EXPECT_FALSE(BiosKeyAvailable());
    EXPECT_EQ(PeekByte(0x5000, 0), 0);
    EXPECT_NE(getvect(kMouseVector).segment, 0) << "the mouse driver is installed again";

    // A leftover second byte would come out here as 0x3B, and a leftover 'x' would come out before
    // 'y'.
    KeyboardInput(KeyStroke{.character = 'y', .scan = 0x15}, ClockNowUs());
    EXPECT_EQ(getch(), 'y');
    // Fails if either far heap limit set above is still in force.
    void* block = farmalloc(16);
    EXPECT_NE(block, nullptr);
    farfree(block);
}

TEST_F(MachineTest, WaitingForInputThatNeverComesEndsTheRun) {
    struct Case {
        const char* name;
        const char* script;  // nullptr: no script
        // The virtual time at which the run must give up. Where there is a script, its one action
        // comes first and the full wait limit is counted from there. "wait 3000" has the same stop
        // time as a key, so a wait at the end does not lengthen the run.
        uint64_t stop_us;
        const char* message;
    };
    // A test's standard input is never a terminal here: a terminal would feed
    // the keyboard, and the run would wait for it.
    constexpr Case kCases[] = {
        {"no script", nullptr, kInputWaitLimitUs,
         "no input can come: standard input is not a terminal and no script was given "
         "(DOSPC_SCRIPT)\n"},
        {"script used up", "key a\n", kPollsPerAction * kPollStepUs + kInputWaitLimitUs,
         "script ended while the program waits for input\n"},
        {"wait at the end", "wait 3000\n", kPollsPerAction * kPollStepUs + kInputWaitLimitUs,
         "script ended while the program waits for input\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string path;
        if (c.script != nullptr) {
            path = WriteTempFile("ended.txt", c.script);
        }
        PowerOnWith(Headless(path), "t");
        ::testing::internal::CaptureStderr();
        // Keys are drained as they arrive, so the "key a" case ends up waiting for a key that
        // never comes.
        const int status = ExitStatusOf([] {
            for (;;) {
                while (kbhit() != 0) {
                    getch();
                }
            }
        });
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, kScriptEndedStatus);
        EXPECT_EQ(err, c.message);
        EXPECT_EQ(ClockNowUs(), c.stop_us);
    }
}

// With no driver installed the call leaves bx at 0, so a program waiting for a button would spin
// forever. The reads must still count as polls that wait for input. Both the button state call (3)
// and the press count call (5) are tried.
TEST_F(MachineTest, WaitingOnAButtonWithoutAMouseDriverEndsTheRun) {
    MachineConfig config = Headless();
    config.mouse = false;
    for (const uint16_t function : {0x03, 0x05}) {
        SCOPED_TRACE("function " + std::to_string(function));
        PowerOnWith(config, "t");
        ::testing::internal::CaptureStderr();
        // Bounded, so that a read that never polls fails instead of hanging.
        const int status = ExitStatusOf([function] {
            for (int i = 0; i < 1'000'000; ++i) {
                Regs regs{.ax = function, .bx = 0};
                int86(kMouseVector, &regs);
                // Returning here, or running out of rounds, gives -1 from ExitStatusOf and fails
                // the status check.
                if (regs.bx != 0) {
                    return;
                }
            }
        });
        // No keyboard is read, so a terminal on standard input changes nothing
        // but the reason given.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  isatty(STDIN_FILENO) != 0
                      ? "no input can come: the program waits for the mouse and no script was "
                        "given (DOSPC_SCRIPT)\n"
                      : "no input can come: standard input is not a terminal and no script was "
                        "given (DOSPC_SCRIPT)\n");
        EXPECT_EQ(status, kScriptEndedStatus);
        EXPECT_EQ(ClockNowUs(), kInputWaitLimitUs);
    }
}

TEST_F(MachineTest, MalformedScriptStopsPowerOnWithFileAndLine) {
    struct Case {
        const char* text;
        const char* reason;
    };
    constexpr Case kCases[] = {
        {"move 1 2\nbogus\n", ":2: unknown action 'bogus'"},
        {"# only\n\nclick 10 10 both\n", ":3: unknown button 'both' (left or right)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const std::string path = WriteTempFile("bad.txt", c.text);
        ::testing::internal::CaptureStderr();
        const int status = ExitStatusOf([&] { PowerOnWith(Headless(path), "t"); });
        EXPECT_EQ(status, kBadSetupStatus);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), path + c.reason + "\n");
    }
    ::testing::internal::CaptureStderr();
    // A script that cannot be opened is reported with its path alone, as there is no line to name.
    EXPECT_EQ(ExitStatusOf([] { PowerOnWith(Headless("/nonexistent/s.txt"), "t"); }),
              kBadSetupStatus);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "/nonexistent/s.txt: cannot read the script\n");
}

TEST_F(MachineTest, BadVariableStopsPowerOnWithOneLine) {
    setenv("DOSPC_ADAPTER", "hercules", 1);
    ::testing::internal::CaptureStderr();
    // PowerOn reads the environment, unlike PowerOnWith, which is handed a finished configuration.
    const int status = ExitStatusOf([] { PowerOn("t"); });
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Unset before the checks, so that the bad value cannot reach a later test.
    unsetenv("DOSPC_ADAPTER");
    EXPECT_EQ(status, kBadSetupStatus);
    EXPECT_EQ(err, "DOSPC_ADAPTER: unknown value 'hercules' (vga, 8514, ega or cga)\n");
}

TEST_F(MachineTest, AdapterVariableReachesDetectgraph) {
    setenv("DOSPC_HEADLESS", "1", 1);
    setenv("DOSPC_ADAPTER", "ega", 1);
    PowerOn("t");
    // Power-on has already taken the values, so detectgraph must answer from what the machine kept
    // and not from the environment.
    unsetenv("DOSPC_ADAPTER");
    unsetenv("DOSPC_HEADLESS");
    EXPECT_TRUE(HeadlessRun());
    int driver = -1;
    int mode = -1;
    detectgraph(&driver, &mode);
    EXPECT_EQ(driver, EGA);
}

// Lives outside the test because the handler is a lambda without captures and can reach no local
// variable.
bool close_handler_ran = false;

TEST_F(MachineTest, CloseRunsTheProgramsHandlerThenEndsWithZero) {
    close_handler_ran = false;
    // Installed before power-on, so the test also shows that a power-on keeps the handler.
    SetCloseHandler([] { close_handler_ran = true; });
    PowerOnWith(Headless(WriteTempFile("close.txt", "close\n")), "t");
    const int status = ExitStatusOf([] {
        for (;;) {
            kbhit();
        }
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(close_handler_ran);
    // The close is the script's first action, so it takes effect after one action's worth of
    // polls.
    EXPECT_EQ(ClockNowUs(), kPollsPerAction * kPollStepUs);
}

TEST_F(MachineTest, ScriptedExpectPixelFailureEndsWith99) {
    PowerOnWith(Headless(WriteTempFile("px.txt", "expect-pixel 3 4 9\n")), "t");
    OpenGraphics();
    // LIGHTGREEN is colour 10, one more than the script expects, which makes the check fail with
    // both numbers in the message.
    putpixel(3, 4, LIGHTGREEN);
    ::testing::internal::CaptureStderr();
    const int status = ExitStatusOf([] {
        for (;;) {
            kbhit();
        }
    });
    EXPECT_EQ(status, 99);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              test_support::ProcessScratch() / "px.txt" + ":1: pixel 3 4 has colour 10, expected 9\n");
}

TEST_F(MachineTest, ScreenshotVariableSavesTheScreenWhenGraphicsCloses) {
    const test_support::ScratchDir dir("closing");
    const std::string path = dir / "closing.png";
    MachineConfig config = Headless();
    config.screenshot_path = path;
    PowerOnWith(config, "t");
    OpenGraphics();
    putpixel(0, 0, WHITE);
    closegraph();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    unsigned char signature[8] = {};
    EXPECT_EQ(std::fread(signature, 1, 8, file), 8u);
    std::fclose(file);
    // A PNG file starts with a non-letter byte, so the letters sit at positions 1 to 3.
    EXPECT_EQ(signature[1], 'P');
    EXPECT_EQ(signature[2], 'N');
    EXPECT_EQ(signature[3], 'G');

    // The folder does not exist, so the save fails when graphics closes. That must not stop the
    // program at once; the failure is kept and decides the status only at the end.
    config.screenshot_path = "/nonexistent/dir/closing.png";
    PowerOnWith(config, "t");
    OpenGraphics();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ExitStatusOf([] { closegraph(); }), -1) << "the program goes on to clean up";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "DOSPC_SCREENSHOT: /nonexistent/dir/closing.png: No such file or directory\n");
    EXPECT_FALSE(GraphicsActive());
    // A nonzero status passes through unchanged, while 0 is replaced because the picture was asked
    // for and never written. The second call shows that the first did not use up the remembered
    // failure.
    EXPECT_EQ(ExitStatusOf([] { MachineExit(8); }), 8) << "the program's failure keeps its status";
    EXPECT_EQ(ExitStatusOf([] { MachineExit(0); }), kBadSetupStatus) << "a clean end fails";
    PowerOnWith(Headless(), "t");
}

}  // namespace
}  // namespace dospc
