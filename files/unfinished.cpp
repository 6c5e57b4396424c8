/*
 * Keeps one record, held in three globals, of the file being written and what an ending signal
 * should do to it. Marking a file installs the signal handler and fills the record; Abandon
 * carries the action out at once and clears it, while Finished just clears it. Each new mark
 * replaces the one before, so one file at a time is covered. WriteNewFile runs the whole sequence:
 * create and mark with signals held, write, close, then finish or abandon.
 */
#include "files/unfinished.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace files {

namespace {

// The real-time signals, whose numbers are known only at run time, come on
// top (EndingSignals).
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// What an ending signal does to the unfinished file.
constexpr std::sig_atomic_t kNothing = 0;
constexpr std::sig_atomic_t kRemove = 1;
constexpr std::sig_atomic_t kEmpty = 2;

volatile std::sig_atomic_t Unfinished = kNothing;
const char* volatile UnfinishedName = nullptr;
volatile std::sig_atomic_t UnfinishedFd = -1;

void EmptyFile(int fd) {
    while (ftruncate(fd, 0) != 0 && errno == EINTR) {
    }
}

// Reset to the default on entry: the signal, raised again, then ends the
// program as it would have.
extern "C" void TidyUpAndEnd(int signal_number) {
    const int saved_errno = errno;
    if (Unfinished == kRemove) {
        unlink(UnfinishedName);
    } else if (Unfinished == kEmpty) {
        EmptyFile(UnfinishedFd);
    }
    // The handler's mask blocks this signal too, so it stays pending until the handler returns and
    // then meets the default action.
    raise(signal_number);
    errno = saved_errno;
}

void TidyUpOnEndingSignals() {
    const sigset_t ending = EndingSignals();
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        if (sigismember(&ending, signal_number) != 1) continue;
        struct sigaction previous {};
        if (sigaction(signal_number, nullptr, &previous) != 0) continue;
        if (previous.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = &TidyUpAndEnd;
        // A second ending signal has to wait, so it cannot cut the tidying short.
        action.sa_mask = ending;
        action.sa_flags = SA_RESETHAND;
        sigaction(signal_number, &action, nullptr);
    }
}

}  // namespace

sigset_t EndingSignals() {
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signal_number : kEndingSignals) sigaddset(&ending, signal_number);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
        sigaddset(&ending, signal_number);
    }
    return ending;
}

EndingSignalsHeld::EndingSignalsHeld() {
    const sigset_t ending = EndingSignals();
    sigprocmask(SIG_BLOCK, &ending, &previous_);
}

EndingSignalsHeld::~EndingSignalsHeld() {
    // Puts back the saved mask instead of unblocking, so signals the caller had blocked stay
    // blocked; one that arrived meanwhile is delivered here.
    sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

void RemoveIfEnded(const char* name) {
    TidyUpOnEndingSignals();
    UnfinishedName = name;
    Unfinished = kRemove;
}

void EmptyIfEnded(int fd) {
    TidyUpOnEndingSignals();
    UnfinishedFd = fd;
    Unfinished = kEmpty;
}

void Abandon() {
    // Without the hold, a signal between the unlink and the reset would unlink the name again,
    // perhaps by then another program's file.
    const EndingSignalsHeld held;
    if (Unfinished == kRemove) {
        unlink(UnfinishedName);
    } else if (Unfinished == kEmpty) {
        EmptyFile(UnfinishedFd);
    }
    Unfinished = kNothing;
}

void Finished() {
    Unfinished = kNothing;
}

int WriteAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        // A write may take less than asked: if 4 of 10 bytes go, the next call offers 6 from
        // offset 4.
        done += static_cast<size_t>(n);
    }
    return 0;
}

NewFile WriteNewFile(const char* name, const std::vector<uint8_t>& bytes) {
    int fd = -1;
    int open_error = 0;
    {
        const EndingSignalsHeld held;
        fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Saved at once, since the calls that follow may change errno.
        open_error = errno;
        if (fd >= 0) RemoveIfEnded(name);
    }
    if (fd < 0) {
        return {open_error == EEXIST ? NewFile::Result::kTaken : NewFile::Result::kNotCreated,
                open_error};
    }
    int error = WriteAll(fd, bytes);
    // Closed even after a failed write, whose error is the one kept.
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        Abandon();
        return {NewFile::Result::kNotWritten, error};
    }
    Finished();
    return {NewFile::Result::kWritten, 0};
}

}  // namespace files
