// The file selector's list: one entry per ordinary file matching a pattern
// (directory prefix followed by a file spec), each with a line of text that
// shows the file's name in lower case and the first bytes of the file, which
// for a tile set are its name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace toolkit {

inline constexpr int16_t kMaxFileEntries = 500;
// An entry text: 49 characters and the terminating zero.
inline constexpr int16_t kEntryTextSize = 50;
inline constexpr int16_t kEntryTextMax = kEntryTextSize - 1;
// Bytes of each file shown after its name, and what separates them.
inline constexpr int kSetNameBytes = 35;
inline constexpr char kSetNameGap[] = "      ";

// Entry tables are indexed by entry number, so slot 0 is never used.
struct FileList {
    int16_t count = 0;
    int16_t top = 1;
    int16_t rows = 0;
    char* text[kMaxFileEntries + 1] = {};
    uint8_t ticked[kMaxFileEntries + 1] = {};
    int16_t locked[kMaxFileEntries + 1] = {};
    // The file's name exactly as the directory holds it. The text shows the
    // name lower-cased, in code page 437 glyphs and possibly cut short, so
    // whoever opens the file uses this one. The sorts move it with the text.
    char* name[kMaxFileEntries + 1] = {};
};

// True when findfirst finds an ordinary file for pattern.
bool AnyFileMatches(const char* pattern);
// status 0: the list holds one entry per matching file, in directory order,
// each text holding the shown file name. -1: no file matches or more than
// 500 do (the list is left as it was), or memory ran out (the list is empty).
void ScanFileList(const char* pattern, FileList* list, int16_t* status);
// Gives back whatever the list held, then takes n empty entries. -1 when n
// is above 500 (list unchanged) or memory ran out (list empty).
void AllocFileList(int16_t n, FileList* list, int16_t* status);
void FreeFileList(FileList* list);
// Appends six blanks and the non-zero bytes among the first 35 of each file
// to its entry, up to 49 characters. A file that cannot be read adds nothing.
void ReadSetNames(const char* path, FileList* list);
// Ticks every entry whose text starts like filter ('?' any one character,
// case ignored).
void ApplyFilter(const char* filter, FileList* list);

// The directory prefix as the dialog uses it: one trailing blank dropped.
std::string TrimmedPath(const char* path);
// The full name of entry i's file: the trimmed path followed by its stored
// name.
std::string EntryFileName(const char* path, const FileList* list, int16_t i);

// A stored name (UTF-8, or any bytes) as the list shows it: ASCII letters in
// lower case, other characters as their code page 437 glyph, '?' where there
// is none. At most max characters are written to out, then a zero.
void ShownName(const char* stored, char* out, int max);
// The number of characters ShownName makes of stored, uncut.
int ShownNameLength(const char* stored);
// A stored text (a path, a pattern) as the screen shows it: the glyphs of
// ShownName, one byte a character, with the case kept.
std::string ShownText(std::string_view stored);
// Text in code page 437 (as typed in the line editor) as the file system
// names it: ASCII as itself, other glyphs in UTF-8.
std::string StoredText(std::string_view shown);

}  // namespace toolkit
