// The viewer's command line: nothing, a folder for the file selector, or a
// tile set to show at once.
#pragma once

#include <string>

namespace tilvane {

struct StartRequest {
    enum class Kind { kSelector, kFolder, kSet };
    Kind kind = Kind::kSelector;
    std::string path;  // the argument as given
};

// Reads the arguments after the program's name. False, with one line
// naming the problem in *error (no program name, no line end), for two or
// more arguments, an option, a name that is neither a folder nor an
// ordinary file that can be opened for reading, or a file that is not a
// tile set. A set is looked for as the DOS run-time opens it, in another
// case when no file has the exact name.
bool ReadArguments(int argc, const char* const* argv, StartRequest* request, std::string* error);

// The selector path that lists the folder of `request`: "" for the current
// folder, else the folder ending in '/'.
std::string SelectorPathFor(const StartRequest& request);

}  // namespace tilvane
