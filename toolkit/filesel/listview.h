// The file list view: a framed box with up to two header lines, a window of
// the list's entries as the rows of a menu with a tick column on their left,
// and a scroll bar when the list is longer than the window.
#pragma once

#include <cstdint>

#include "toolkit/filesel/filelist.h"
#include "toolkit/filesel/scrollbar.h"
#include "toolkit/shared/menu.h"
#include "toolkit/shared/rect.h"

namespace toolkit {

// PollFileList results besides the entry numbers 1 to count.
inline constexpr int16_t kListNothingPicked = -1;
inline constexpr int16_t kListKeyNotForBar = -2;
inline constexpr int16_t kListOutside = -3;
inline constexpr int16_t kListBarHandled = -4;
inline constexpr int16_t kListKeyForDialog = -5;

// Pixels between the rows menu's left edge and the list box's.
inline constexpr int16_t kTickColumnWidth = 15;

// Opens nothing on an empty list: box is then the single point (x, y).
void OpenFileListView(int16_t x, int16_t y, Menu* menu, FileList* list, const char* line1,
                      const char* line2, uint8_t save, int16_t rows, Rect* box, ScrollBar* bar);
// The box and its header lines alone, with no rows, at least `width`
// pixels wide: the frame of a dialog whose pattern matched nothing, for its
// key legend and options menu to hang from.
void OpenEmptyListView(int16_t x, int16_t y, const char* line1, const char* line2, uint8_t save,
                       int16_t width, Rect* box);
void ShowListRows(Menu* menu, const FileList* list, int16_t x, int16_t y, int16_t rows, int16_t top,
                  uint8_t filtered);
void PollFileList(Menu* menu, FileList* list, ScrollBar* bar, uint8_t scroll, uint8_t filtered,
                  int16_t* result);
uint16_t LongestEntry(const FileList* list);
void DrawTick(int16_t x, int16_t y, int16_t colour);

}  // namespace toolkit
