// Checks the display as a program does before it opens its window, says
// what it found, and waits for its standard input to end: meanwhile the test
// looks at the X server.
#include <cstdio>

#include "dospc/host/host.h"

int main() {
    const bool answers = dospc::HostDisplayReachable();
    std::puts(answers ? "answers" : "no display");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return answers ? 0 : 1;
}
