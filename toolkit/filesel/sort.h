// Sorting the file list by name or by the files' date and time, with a
// stand-by box on the screen while it runs.
#pragma once

#include <cstdint>

#include "toolkit/filesel/filelist.h"

namespace toolkit {

// SortKind values.
inline constexpr int16_t kSortByNameKind = 1;
inline constexpr int16_t kSortByExtensionKind = 2;  // offered greyed; sorts nothing
inline constexpr int16_t kSortByDateTimeKind = 3;

inline constexpr char kNameAscendingMessage[] = "Sorting by name (Ascending).";
inline constexpr char kNameDescendingMessage[] = "Sorting by name (desc}ing).";
inline constexpr char kDateAscendingMessage[] = "Sorting by date-time (Ascending).";
inline constexpr char kDateDescendingMessage[] = "Sorting by date-time (desc}ing).";
inline constexpr char kStandByText[] = "stand by";

// Saves the screen under the box as the newest saved area; the sort gives
// it back when it ends.
void ShowStandBy(const char* message);
void SortByName(FileList* list, uint8_t ascending);
// path: the directory prefix the entries' files are looked up in.
void SortByDateTime(FileList* list, const char* path, uint8_t ascending);

}  // namespace toolkit
