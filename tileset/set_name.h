// A set name as the user typed it into the file's 40-byte name field. Shared
// by slabrix, which reads it from its console, and tisimport.
#pragma once

#include <string_view>

namespace tileset {

// A text in valid UTF-8 (what a Linux terminal, command line or file gives,
// whatever the locale) is stored in code page 437, the text of the DOS
// format, '?' for a character it lacks; any other text byte for byte, as
// typed. The first 40 characters are kept either way; `field` (40 bytes) is
// left as it is beyond them.
void StoreSetName(std::string_view typed, char* field);

}  // namespace tileset
