// The DOS run-time services the programs call: files with DOS-style
// case-insensitive names, directory search, the far heap, the console and
// program end. Paths are host paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace dospc {

// ---- State cleared at power-on ----------------------------------------------

// The run-time above the machine (the DOS services, the toolkit, a program's
// own layers) keeps state of its own that a power-on must clear too. Each
// file that keeps some registers its reset once, from a static initialiser
// named kResetAtPowerOn, so that only what a program links is reset; every
// power-on runs them all. Returns true, for that initialiser.
using StateReset = void (*)();
bool AddPowerOnReset(StateReset reset);

// ---- Files -----------------------------------------------------------------

// Like std::fopen, but the last path component is matched case-insensitively
// when no file has the exact name ("v01.tis" opens V01.TIS), only regular
// files (or links to them) are ever opened, and opening never blocks. Mode
// "wbx" creates exclusively.
std::FILE* fopen(const char* name, const char* mode);

// A 16-bit word, little-endian, read as a signed number; EOF when fewer than
// two bytes were left (feof and ferror tell an end from a word of -1).
int getw(std::FILE* file);
// Writes the low 16 bits of `word`; gives back `word`, or EOF on an error.
int putw(int word, std::FILE* file);
// Forgets the cached directory listings and ends every open directory
// search; every power-on does this.
void ResetFileServices();

// ---- Directory search ------------------------------------------------------

inline constexpr int FA_NORMAL = 0x00;
inline constexpr int FA_DIREC = 0x10;
inline constexpr int FA_ARCH = 0x20;

struct ffblk {
    char ff_name[256];  // as stored on disk, zero-terminated
    uint8_t ff_attrib;
    uint16_t ff_ftime;  // DOS-packed: hours << 11 | minutes << 5 | seconds / 2
    uint16_t ff_fdate;  // DOS-packed: (year - 1980) << 9 | month << 5 | day
    uint32_t ff_fsize;
    // Search state, private to findfirst/findnext.
    uint32_t ff_search;
};

// 0 when a file was found, -1 when none. Attribute 0 lists ordinary files
// only. `*` and `?` match case-insensitively; "*.*" matches every name.
int findfirst(const char* pattern, ffblk* block, int attribute);
int findnext(ffblk* block);

// The attributes of the entry `path` names (a link counts as what it leads
// to): FA_DIREC for a folder, FA_ARCH for anything else. 0 when found; the
// DOS error code (2, file not found) when nothing is there.
unsigned _dos_getfileattr(const char* path, unsigned* attrib);

// DOS date and time packing of a host time stamp, in local time.
uint16_t DosDate(int64_t unix_seconds);
uint16_t DosTime(int64_t unix_seconds);

// ---- Far heap --------------------------------------------------------------

void* farmalloc(unsigned long bytes);
void farfree(void* block);
// Failure injection for tests: fail any allocation that would take the bytes
// handed out since the call past `budget`, or fail the n-th call from now
// (1 = the next). Cleared by FarHeapNoFailures.
void FarHeapFailAfterBytes(unsigned long budget);
void FarHeapFailOnCall(unsigned long n);
void FarHeapNoFailures();
// Blocks handed out and not yet given back, over every power-on: a leak check.
unsigned long FarBlocksInUse();

// ---- Conventional memory ---------------------------------------------------

// Blocks of emulated conventional memory that a driver can be handed as a
// segment. Sizes are in 16-byte paragraphs. allocmem gives -1 and the
// block's segment, or the largest free block; setblock gives -1, or the
// largest size the block could have; freemem gives 0 or -1. Every failure
// leaves DOS's error code in _doserrno (7 chain destroyed, 8 not enough
// memory, 9 not a block).
int allocmem(unsigned paragraphs, unsigned* segment);
int freemem(unsigned segment);
int setblock(unsigned segment, unsigned paragraphs);
extern int _doserrno;

// ---- Console ---------------------------------------------------------------

// Reads one line from standard input into buf (at most size - 1 characters;
// the rest of the line is dropped), without the line break. nullptr at end
// of input with nothing read.
char* gets(char* buf, std::size_t size);
int kbhit();
int getch();
void clrscr();
void sound(unsigned frequency_hz);
void nosound();
void delay(unsigned ms);
// Emulated microseconds since power-on, on the clock delay() waits by: a
// program's own pacing (a held button's repeat) reads it.
uint64_t ElapsedUs();

// ---- Program end -----------------------------------------------------------

[[noreturn]] void exit(int status);
// What the program wants run when the user closes the window, before the
// program ends with status 0.
using CloseHandler = void (*)();
void SetCloseHandler(CloseHandler handler);

}  // namespace dospc
