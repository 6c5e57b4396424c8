// The message box: one line in a title bar in the middle of the screen, with
// a hint under it, shown until the user dismisses it.
#pragma once

namespace toolkit {

inline constexpr char kMessageHint[] = "(enter or mouse button)";

// The most characters a message box can show with its margins and shadow
// inside the screen (76 on the VGA, at most 79).
int MessageRoom();

// Shows the box and returns once it is dismissed, the screen as before.
// Messages are cut at MessageRoom() characters, so the box stays inside the
// screen; callers that know which end matters cut their texts first.
void ShowMessage(const char* text);
// The texts joined in order (and cut at 79 characters), then ShowMessage.
void ShowMessage2(const char* text1, const char* text2);
void ShowMessage3(const char* text1, const char* text2, const char* text3);

}  // namespace toolkit
