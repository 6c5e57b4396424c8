// Whole-program runs held while their output file is created and
// unfinished, and sent a signal there: the programs that write a file must
// take it along on every signal that ends them.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace test_support {

// A signal whose default ends a program and that can be caught, and whether
// it ends a program that ignores SIGXFSZ, as every program that writes a
// file does so that a file size limit shows as a write error.
struct EndingSignal {
    int signal_number;
    bool ends;
};

// Every one of them. The signals 32 and 33 are the C library's own, which no
// program can catch.
const std::vector<EndingSignal>& EndingSignals();

// "SIGQUIT (3)"; a real-time signal is "RT (34)".
std::string SignalLabel(int signal_number);

// Starts `arguments` (the first found on PATH) in `folder` with every signal
// at its default and none blocked, as a shell would start it (a test
// process ignores SIGPIPE): standard input from the file `input` in the
// folder (empty: /dev/null), standard output to /dev/null, an environment
// of PATH and `environment` alone. -1 when it cannot start.
pid_t SpawnAsAShellWould(const std::string& folder, std::vector<std::string> arguments,
                         const std::string& input = "", std::vector<std::string> environment = {});

// A run held with its output created and unfinished, and sent a signal there.
struct HeldRun {
    bool held = false;    // false: this hold is not to be had here
    std::string why_not;  // why, then
    std::string trouble;  // what went wrong in holding it; empty when nothing did
    int wait_status = 0;
    bool output_stays = false;  // the output's entry is there after the run
    long long output_bytes = -1;
};

// Holds the run that `start` begins at its first open of `watched` (a file,
// or with `children` any file in that folder) by a fanotify permission
// event, deterministically whatever the load; `output` must be there by
// then. The signal is sent there, then the open goes on.
HeldRun SignalAtAnOpen(const std::string& watched, bool children, const std::string& output,
                       const std::function<pid_t()>& start, int signal_number);

// strace sends the signal as the run enters its `when`th write to `output`,
// and ends as its tracee ends: by that signal, or with its status.
HeldRun SignalInsideAWrite(const std::string& folder, const std::string& output, int when,
                           const std::vector<std::string>& arguments, const std::string& input,
                           std::vector<std::string> environment, int signal_number);

// No core files from the fault signals' default, in any folder, while one lives.
struct NoCoreFiles {
    rlimit saved{};
    NoCoreFiles();
    ~NoCoreFiles();
    NoCoreFiles(const NoCoreFiles&) = delete;
    NoCoreFiles& operator=(const NoCoreFiles&) = delete;
};

}  // namespace test_support
