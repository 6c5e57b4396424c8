// The console half of the DOS run-time: state it keeps between calls.
#pragma once

namespace dospc {

// Forgets the second byte of an extended key that getch has not yet
// returned (tests that start over).
void ConsoleReset();

}  // namespace dospc
