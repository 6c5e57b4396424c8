// An output file that a program has created and not yet written whole goes
// with the program when a signal ends it (Ctrl-C, Ctrl-\, kill, a closed
// terminal or pipe, a timer): a partial file would pass for a whole one.
#pragma once

#include <signal.h>

#include <cstdint>
#include <vector>

namespace files {

// Every signal whose default action ends the process and that a handler can
// catch, the real-time signals included; SIGKILL cannot be caught.
sigset_t EndingSignals();

// While one lives the ending signals wait, so that none comes between the
// creation of a file and the call that marks it unfinished.
class EndingSignalsHeld {
   public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

   private:
    sigset_t previous_;
};

// From now until Finished or Abandon, an ending signal removes the file
// `name` (kept unchanged by the caller till then) and then ends the program
// as that signal ends it. Called with the signals held, once the file is
// created. A signal the caller ignores (a background job's Ctrl-C, nohup's
// SIGHUP, the programs' own SIGXFSZ) stays ignored.
void RemoveIfEnded(const char* name);

// The same for a file of someone else's, open as `fd` and empty when the
// program found it: it is cut back to nothing, never removed. The
// descriptor must stay open until Finished or Abandon.
void EmptyIfEnded(int fd);

// The file could not be written whole: removes it, or cuts it back to
// nothing, at once; no signal touches it afterwards.
void Abandon();

// The file is complete: no signal touches it any more.
void Finished();

// Writes all of `bytes` to `fd`: 0, or the error that stopped it (ENOSPC
// for a write that took nothing).
int WriteAll(int fd, const std::vector<uint8_t>& bytes);

// How WriteNewFile ended; `error` is the errno behind a failure.
struct NewFile {
    enum class Result { kWritten, kTaken, kNotCreated, kNotWritten };
    Result result;
    int error;
};

// Writes `bytes` to a file created for them alone. A name that is taken,
// even by a file that appeared a moment ago, is never opened; a file that
// could not be written whole is removed, by an ending signal too. A file
// system that reports a full disk only at the close counts as a failed
// write.
NewFile WriteNewFile(const char* name, const std::vector<uint8_t>& bytes);

}  // namespace files
