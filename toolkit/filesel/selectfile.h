// The file-selector dialog: lists the files matching a directory prefix and
// a file spec with the first bytes of each, lets the user pick one (or tick
// several), page and scroll, move the dialog, and change the path, the file
// spec and the sort order in its options menu.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/filesel/filelist.h"
#include "toolkit/filesel/state.h"

namespace toolkit {

inline constexpr int16_t kPageRows = 8;
inline constexpr char kNotValidAtScan[] = " not valid.";
inline constexpr char kNotValidAfterOptions[] = " not valid";
// Told when a pattern matches but its list cannot be built.
inline constexpr char kTooManyFiles[] = ": more than 500 files.";
inline constexpr char kNoMemoryForList[] = ": not enough memory for the list.";

// When set, a dialog whose pattern matches no file at its start shows its
// " not valid." message, then its frame and its options menu, so that a
// path or file spec can be typed there; left with no pattern that matches,
// the menu ends the dialog as the message alone did. It needs the options
// menu allowed with Path or Filespec in it; 0 (the default) returns after the
// message. A caller sets it for the dialogs it wants so.
inline uint8_t& OptionsAtEmptyStart = fileselState.OptionsAtEmptyStart;

// The message for pattern: the pattern in the glyphs the list shows names
// in, one byte a character, then text; a pattern too long for the message
// box loses its start, so that the reason stays readable.
std::string PatternMessageText(const std::string& pattern, const char* text);

// path is the directory prefix, empty or ending with its separator ('/');
// filespec is appended to it. Both may be edited in the options menu and
// keep the new values for the caller. When ticks > 0 the picked entry is
// list->name[chosen] (the file's stored name; EntryFileName joins it to the
// path); the caller releases the list with FreeFileList. chosen is -1 and
// ticks 0 when no file matched, or the list (or the texts of the dialog's
// rows and buttons) could not be had. The screen is as before the call when
// it returns.
void SelectFile(const char* line1, const char* line2, int16_t x, int16_t y, std::string* filespec,
                std::string* path, const char* filter, uint8_t multiple, uint8_t filespecOn,
                uint8_t pathOn, uint8_t sortOn, uint8_t options, FileList* list, int16_t* chosen,
                int16_t* ticks);

}  // namespace toolkit
