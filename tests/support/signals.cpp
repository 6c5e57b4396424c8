/*
 * Starts programs, sends them a signal while their output is unfinished, and records how they
 * ended and what they left. SignalAtAnOpen stops the run at an open through fanotify;
 * SignalInsideAWrite has strace inject the signal at a chosen write. Both end in Finish, which
 * reaps the process and then inspects the output. In a HeldRun, `held` false with `why_not` means
 * the method is not available here, while `trouble` reports a failure after that point.
 */
#include "support/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace test_support {

// SIGKILL and SIGSTOP are absent because no program can catch them. The real-time signals are
// represented by the two ends of their range.
const std::vector<EndingSignal>& EndingSignals() {
    static const std::vector<EndingSignal> signals = {
        {SIGHUP, true},  {SIGINT, true},    {SIGQUIT, true},  {SIGILL, true},   {SIGTRAP, true},
        {SIGABRT, true}, {SIGBUS, true},    {SIGFPE, true},   {SIGUSR1, true},  {SIGSEGV, true},
        {SIGUSR2, true}, {SIGPIPE, true},   {SIGALRM, true},  {SIGTERM, true},  {SIGSTKFLT, true},
        {SIGXCPU, true}, {SIGVTALRM, true}, {SIGPROF, true},  {SIGIO, true},    {SIGPWR, true},
        {SIGSYS, true},  {SIGRTMIN, true},  {SIGRTMAX, true}, {SIGXFSZ, false},
    };
    return signals;
}

std::string SignalLabel(int signal_number) {
    // The abbreviation comes without its prefix, "QUIT" for SIGQUIT, and is null for a real-time
    // signal.
    const char* abbreviation = sigabbrev_np(signal_number);
    return std::string(abbreviation != nullptr ? std::string("SIG") + abbreviation : "RT") + " (" +
           std::to_string(signal_number) + ")";
}

// The arguments and environment are taken by value because the spawn call wants mutable char
// pointers; those point into these strings, which must stay unchanged until the call returns.
pid_t SpawnAsAShellWould(const std::string& folder, std::vector<std::string> arguments,
                         const std::string& input, std::vector<std::string> environment) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all;
    sigfillset(&all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Without these flags the two signal sets above would have no effect, and the child would
    // inherit this process's ignored and blocked signals.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the order they were added, so the change of folder must precede the open
    // of `input` for a relative name to be found there.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, input.empty() ? "/dev/null" : input.c_str(),
                                     O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Where strace finds its tools; the programs read nothing else.
    const char* search = std::getenv("PATH");
    environment.push_back(std::string("PATH=") + (search != nullptr ? search : "/usr/bin:/bin"));
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    // The spawn call returns an error number rather than setting errno, hence the test against 0
    // below.
    const int spawned =
        posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return spawned == 0 ? pid : -1;
}

namespace {

// Waits for the run and looks at what it left.
void Finish(pid_t pid, const std::string& output, HeldRun* result) {
    if (waitpid(pid, &result->wait_status, 0) != pid) {
        result->trouble += "the run cannot be waited for: " + std::string(std::strerror(errno));
    }
    struct stat info {};
    result->output_stays = lstat(output.c_str(), &info) == 0;
    result->output_bytes = result->output_stays ? static_cast<long long>(info.st_size) : -1;
}

}  // namespace

HeldRun SignalAtAnOpen(const std::string& watched, bool children, const std::string& output,
                       const std::function<pid_t()>& start, int signal_number) {
    HeldRun result;
    const int watch = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY);
    if (watch < 0) {
        result.why_not = std::string("fanotify permission events: ") + std::strerror(errno);
        return result;
    }
    // Set before the mark and the start, so that a failure in either counts as trouble and not as
    // a hold that is unavailable.
    result.held = true;
    const uint64_t events = FAN_OPEN_PERM | (children ? FAN_EVENT_ON_CHILD : 0);
    // The mark is placed before the run starts, or its first open could slip past.
    if (fanotify_mark(watch, FAN_MARK_ADD, events, AT_FDCWD, watched.c_str()) != 0) {
        result.trouble = "fanotify_mark: " + std::string(std::strerror(errno));
        close(watch);
        return result;
    }
    const pid_t pid = start();
    if (pid <= 0) {
        result.trouble = "the run cannot be started";
        close(watch);
        return result;
    }
    bool held = false;
    // Another process may open the watched path too; its opens are answered and the loop goes on
    // until one comes from `pid`.
    while (!held) {
        // A deadline for a hang only: the event comes whatever the load.
        pollfd ready{watch, POLLIN, 0};
        if (poll(&ready, 1, 60'000) != 1) {
            result.trouble += "the run never opened " + watched + "; ";
            kill(pid, SIGKILL);
            break;
        }
        alignas(fanotify_event_metadata) char buffer[4096];
        const ssize_t length = read(watch, buffer, sizeof buffer);
        if (length <= 0) {
            result.trouble += "no fanotify event could be read; ";
            kill(pid, SIGKILL);
            break;
        }
        auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
        // One read can return several events. The loop answers each, even after the run has been
        // held, since an opener stays blocked until its reply arrives.
        for (ssize_t left = length; FAN_EVENT_OK(event, left);
             event = FAN_EVENT_NEXT(event, left)) {
            // The run is blocked in its open here, so the check of the output and the signal both
            // come before it can go further. The reply below then lets the open proceed.
            if (event->pid == pid && !held) {
                held = true;
                struct stat info {};
                if (lstat(output.c_str(), &info) != 0) {
                    result.trouble += output + " is not there when the run is held; ";
                }
                kill(pid, signal_number);
            }
            const fanotify_response response{event->fd, FAN_ALLOW};
            if (write(watch, &response, sizeof response) != static_cast<ssize_t>(sizeof response)) {
                result.trouble += "the open cannot be let go on; ";
            }
            // Each event carries its own open descriptor, which the reader has to close.
            close(event->fd);
        }
    }
    Finish(pid, output, &result);
    close(watch);
    return result;
}

HeldRun SignalInsideAWrite(const std::string& folder, const std::string& output, int when,
                           const std::vector<std::string>& arguments, const std::string& input,
                           std::vector<std::string> environment, int signal_number) {
    HeldRun result;
    // A trial run on `true` shows whether strace is installed and allowed to trace, so that its
    // absence is reported in `why_not` and not mistaken for a result of the program.
    const pid_t probe = SpawnAsAShellWould(folder, {"strace", "-qq", "-o", "/dev/null", "true"});
    int probe_status = -1;
    if (probe <= 0 || waitpid(probe, &probe_status, 0) != probe || !WIFEXITED(probe_status) ||
        WEXITSTATUS(probe_status) != 0) {
        result.why_not = "strace cannot trace here";
        return result;
    }
    result.held = true;
    // -P limits the trace to calls on `output`, so writes elsewhere do not count towards `when`.
    // For signal 15 and `when` 2 the last option reads "inject=write:signal=15:when=2".
    std::vector<std::string> traced = {
        "strace",
        "-f",
        "-qq",
        "-o",
        "/dev/null",
        "-P",
        output,
        "-e",
        "trace=write",
        "-e",
        "inject=write:signal=" + std::to_string(signal_number) + ":when=" + std::to_string(when)};
    traced.insert(traced.end(), arguments.begin(), arguments.end());
    // A sanitizer's leak check cannot work under a tracer, and says so.
    environment.push_back("ASAN_OPTIONS=detect_leaks=0");
    const pid_t pid = SpawnAsAShellWould(folder, traced, input, environment);
    if (pid <= 0) {
        result.trouble = "strace cannot be started";
        return result;
    }
    // `pid` is strace's own, so the status recorded is the one strace passes on from the program.
    Finish(pid, output, &result);
    return result;
}

NoCoreFiles::NoCoreFiles() {
    getrlimit(RLIMIT_CORE, &saved);
    // Only the soft limit drops to 0. Lowering the hard limit as well would keep an unprivileged
    // process from restoring the old value. Children inherit the limit, so the object must be
    // alive when they are started.
    const rlimit none{0, saved.rlim_max};
    setrlimit(RLIMIT_CORE, &none);
}

NoCoreFiles::~NoCoreFiles() {
    setrlimit(RLIMIT_CORE, &saved);
}

}  // namespace test_support
