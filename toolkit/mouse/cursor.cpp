/*
 * Reads a pointer shape from disk, sets it in the mouse driver, and works out where the installed
 * arrow lies.
 */
#include "toolkit/mouse/cursor.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "dospc/dos/dos.h"
#include "files/file_handle.h"
#include "toolkit/mouse/mouse.h"
#include "toolkit/shared/narrow.h"

namespace toolkit {
namespace {

// Reads one mask word stored high byte first; false at the end of the file.
bool ReadMaskWord(std::FILE* file, uint16_t* word) {
    // Both bytes are read before the test, so a lone last byte is dropped and word keeps its old
    // value. Bytes 0x12, 0x34 give 0x1234.
    const int high = std::getc(file);
    const int low = std::getc(file);
    if (high == EOF || low == EOF) return false;
    *word = static_cast<uint16_t>((high << 8) | low);
    return true;
}

}  // namespace

void LoadCursorFile(const char* name, int16_t* status) {
    // An empty name, as InstalledArrowCursorFile returns on failure, ends as -1 without a file
    // being opened.
    std::FILE* opened = name[0] == '\0' ? nullptr : dospc::fopen(name, "rb");
    if (opened == nullptr) {
        *status = -1;
        return;
    }
    *status = 0;
    {
        const files::FileHandle file(opened);
        // A hot spot byte past the end of the file reads as -1.
        mouseState.cursorWork.hotX = Narrow(std::getc(file.get()));
        mouseState.cursorWork.hotY = Narrow(std::getc(file.get()));
        for (uint16_t& word : mouseState.cursorWork.screenMask) {
            if (!ReadMaskWord(file.get(), &word)) break;
        }
        for (uint16_t& word : mouseState.cursorWork.cursorMask) {
            if (!ReadMaskWord(file.get(), &word)) break;
        }
    }
    // The pair brackets the change of shape and leaves MouseShowCount as it was.
    HideMouse();
    SetMouseCursor(&mouseState.cursorWork);
    ShowMouse();
}

std::string InstalledArrowCursorFile() {
    char program[4096];
    const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program);
    // readlink cuts a long path silently and adds no terminator, so a completely filled buffer may
    // hold a cut path and is refused.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof program) return "";
    const std::string path(program, static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    // The slash is kept: /opt/app/bin/prog gives /opt/app/bin/ before the relative part.
    return path.substr(0, slash + 1) + kInstalledArrowFromProgram;
}

}  // namespace toolkit
