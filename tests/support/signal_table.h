// The table of ending signals run against each way of holding a program
// with its output unfinished: the output goes (or is cut back to nothing,
// for a file that is someone else's) and the run ends as that signal ends a
// program; SIGXFSZ, which the programs ignore, lets the run finish.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "support/signals.h"

namespace test_support {

// One way of holding a run, sent the given signal there.
struct SignalHold {
    const char* name;
    std::function<HeldRun(int signal_number)> run;
};

// What an ended run leaves of its output.
enum class LeftBehind {
    kNothing,    // the file it created is gone
    kEmptyFile,  // the file it was given is there, cut back to nothing
};

inline void ExpectEveryEndingSignalTakesTheOutputAlong(const std::vector<SignalHold>& holds,
                                                       LeftBehind left = LeftBehind::kNothing) {
    const NoCoreFiles no_core;
    for (const SignalHold& hold : holds) {
        SCOPED_TRACE(hold.name);
        for (const EndingSignal& c : EndingSignals()) {
            SCOPED_TRACE(SignalLabel(c.signal_number));
            const HeldRun held = hold.run(c.signal_number);
            if (!held.held) {
                std::printf("[ SKIPPED  ] held %s: %s\n", hold.name, held.why_not.c_str());
                break;
            }
            EXPECT_EQ(held.trouble, "");
            if (c.ends) {
                ASSERT_TRUE(WIFSIGNALED(held.wait_status)) << "status " << held.wait_status;
                EXPECT_EQ(WTERMSIG(held.wait_status), c.signal_number);
                if (left == LeftBehind::kNothing) {
                    EXPECT_FALSE(held.output_stays) << "the unfinished output is left behind";
                } else {
                    EXPECT_TRUE(held.output_stays) << "a file that is not the program's is removed";
                    EXPECT_EQ(held.output_bytes, 0) << "a partial output is left in it";
                }
            } else {
                ASSERT_TRUE(WIFEXITED(held.wait_status)) << "status " << held.wait_status;
                EXPECT_EQ(WEXITSTATUS(held.wait_status), 0);
                EXPECT_TRUE(held.output_stays);
                EXPECT_GT(held.output_bytes, 0);
            }
        }
    }
}

}  // namespace test_support
