/*
 * Runs shell commands for the tests and captures their output, using scratch folders that remove
 * themselves. RunIn keeps the input and output files in a ScratchDir of its own, so they don't
 * appear in the folder the command works in.
 */
#include "run_helpers.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testing_support {

ScratchDir::ScratchDir() {
    // A writable array, because mkdtemp replaces the X's in place.
    char templ[] = "/tmp/slabrix_run_XXXXXX";
    if (mkdtemp(templ) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

ScratchDir::~ScratchDir() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// A single quote closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

static std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

RunResult RunIn(const std::string& dir, const std::string& command, const std::string& input) {
    ScratchDir io;
    const std::string in_path = io.File("stdin");
    {
        // The inner block closes the file, so its text is written out before the command reads it.
        std::ofstream in(in_path, std::ios::binary);
        in << input;
    }
    // The parentheses make the redirections cover the whole command, even a list such as "a; b".
    const std::string full = "cd " + Quote(dir) + " && ( " + command + " ) <" + Quote(in_path) +
                             " >" + Quote(io.File("stdout")) + " 2>" + Quote(io.File("stderr"));
    const int wait_status = std::system(full.c_str());
    RunResult result;
    if (wait_status != -1 && WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
    result.out = ReadText(io.File("stdout"));
    result.err = ReadText(io.File("stderr"));
    return result;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace testing_support
