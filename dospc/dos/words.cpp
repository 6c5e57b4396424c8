// getw and putw move 16-bit words, as the DOS run-time's do: the host C
// library's move an int of 4 bytes.
#include <cstdint>
#include <cstdio>

#include "dospc/dos/dos.h"

namespace dospc {

int getw(std::FILE* file) {
    const int low = std::getc(file);
    if (low == EOF) return EOF;
    const int high = std::getc(file);
    if (high == EOF) return EOF;
    return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

int putw(int word, std::FILE* file) {
    const auto value = static_cast<uint16_t>(word);
    if (std::putc(value & 0xFF, file) == EOF) return EOF;
    if (std::putc(value >> 8, file) == EOF) return EOF;
    return word;
}

}  // namespace dospc
