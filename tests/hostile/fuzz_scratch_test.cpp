// A fuzz target's scratch folder goes however its run ends: killed by any
// signal (libFuzzer's own end after a crash, a timeout or a signal is an
// _Exit, past every atexit handler, as a kill is) or at a normal exit. The
// replay of the cursor target makes its folder at the first input, then
// waits in the open of a FIFO named as its second until it is ended.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/scratch.h"

namespace {

namespace fs = std::filesystem;

// The scratch folders the target made under `temp`.
int ScratchFolders(const std::string& temp) {
    int count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(temp)) {
        if (entry.is_directory() && entry.path().filename().string().starts_with("cursor-fuzz-")) {
            ++count;
        }
    }
    return count;
}

// Waits for the count of scratch folders to become `wanted`: an event, with a
// deadline that only catches a folder that never comes or never goes.
bool WaitForFolders(const std::string& temp, int wanted) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ScratchFolders(temp) != wanted) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST(FuzzScratch, FolderGoesHoweverTheRunEnds) {
    struct Case {
        const char* name;
        int signal_number;  // 0: the run is let go on to its normal end
    };
    const Case kCases[] = {
        {"abort (a broken check, libFuzzer's crash)", SIGABRT},
        {"segmentation fault", SIGSEGV},
        {"kill", SIGKILL},
        {"terminate", SIGTERM},
        {"interrupt (Ctrl-C)", SIGINT},
        {"alarm (libFuzzer's timeout)", SIGALRM},
        {"normal exit", 0},
    };
    const test_support::ScratchDir scratch("fuzz-scratch");
    // Replayed in the order of their names: the seed first, then the FIFO.
    const std::string seed = scratch / "a-seed.cur";
    fs::copy_file(fs::path(FUZZ_CORPUS) / "cursor_fuzz" / "arrow.cur", seed);
    const std::string fifo = scratch / "z-fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int case_number = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string temp = scratch / ("temp-" + std::to_string(++case_number));
        fs::create_directory(temp);
        const pid_t child = fork();
        if (child == 0) {
            // No core file from the signals that would leave one.
            const rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            if (chdir(scratch.path().c_str()) != 0) _exit(120);
            setenv("TMPDIR", temp.c_str(), 1);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 2);
            execl(CURSOR_REPLAY_PATH, CURSOR_REPLAY_PATH, seed.c_str(), fifo.c_str(),
                  static_cast<char*>(nullptr));
            _exit(121);
        }
        if (!WaitForFolders(temp, 1)) {
            ADD_FAILURE() << "the target made no scratch folder";
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            continue;
        }
        if (c.signal_number != 0) {
            kill(child, c.signal_number);
        } else {
            // An empty last input; the replay then ends by itself.
            const int writer = open(fifo.c_str(), O_WRONLY);
            close(writer);
        }
        int wait_status = 0;
        waitpid(child, &wait_status, 0);
        if (c.signal_number != 0) {
            // Under a sanitizer, its handler ends the process with a status.
            EXPECT_TRUE((WIFSIGNALED(wait_status) && WTERMSIG(wait_status) == c.signal_number) ||
                        (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) != 0))
                << "ended by the signal";
        } else {
            EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0);
        }
        EXPECT_TRUE(WaitForFolders(temp, 0)) << "the scratch folder stayed";
    }
}

}  // namespace
