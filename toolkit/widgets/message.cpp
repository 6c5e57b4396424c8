#include "toolkit/widgets/message.h"

#include <cstring>

#include "dospc/graphics/graphics.h"
#include "toolkit/core/areas.h"
#include "toolkit/core/draw.h"
#include "toolkit/core/input.h"
#include "toolkit/shared/colours.h"
#include "toolkit/shared/input.h"
#include "toolkit/shared/menu.h"
#include "toolkit/shared/metrics.h"
#include "toolkit/shared/narrow.h"
#include "toolkit/shared/status.h"
#include "toolkit/widgets/menus.h"

namespace toolkit {
namespace {

// Appends source to a kMenuTextSize buffer, cutting at kMenuTextMax characters.
void Append(char* target, const char* source) {
    const size_t used = std::strlen(target);
    if (used < static_cast<size_t>(kMenuTextMax)) {
        std::strncat(target, source, kMenuTextMax - used);
    }
}

}  // namespace

int MessageRoom() {
    Rect screen;
    GetScreenRect(&screen);
    const int width = screen.right - screen.left - ShadowDX - 2 * TextInsetX;
    const int room = CharWidth > 0 ? width / CharWidth : kMenuTextMax;
    return room < kMenuTextMax ? room : kMenuTextMax;
}

void ShowMessage(const char* text) {
    SaveColour();
    GetScreenRect(&ScreenRect);
    Menu menu;
    InitMenu(1, &menu, &SaveStatus);
    if (SaveStatus != kDone) {
        // No buffer for the hint: nothing can be shown.
        FreeMenu(&menu);
        RestoreColour();
        return;
    }
    char message[kMenuTextSize] = {};
    Append(message, text);
    // A box wider than the screen would run off it.
    const int room = MessageRoom();
    if (room >= 0 && std::strlen(message) > static_cast<size_t>(room)) message[room] = '\0';

    // The hint is centred under a longer message by leading blanks.
    const size_t messageLength = std::strlen(message);
    const size_t hintLength = std::strlen(kMessageHint);
    const size_t pad = messageLength > hintLength ? (messageLength - hintLength) / 2 : 0;
    char* item = menu.itemText[1];
    std::memset(item, ' ', pad);
    item[pad] = '\0';
    Append(item, kMessageHint);
    std::strcpy(menu.title, message);

    if (messageLength > std::strlen(item)) {
        menu.x = Narrow((ScreenRect.right - dospc::textwidth(message) + 2 * CharWidth) / 2);
    } else {
        menu.x = Narrow((ScreenRect.right - dospc::textwidth(item)) / 2);
    }
    menu.y = Narrow(ScreenRect.bottom / 2);
    const int16_t depth = SaveDepth;
    DrawMenu(&menu, true);
    DrawMenuTitle(&menu, true);

    // The click that led here must not dismiss the box.
    do {
        ReadPointer();
    } while (MouseButtons != 0);

    KeyHit = 0;
    int16_t choice = 0;
    RunMenu(&menu, &choice, MessageBoxDrag != 0);
    KeyHit = 0;
    // Only what the box managed to save: below it are the caller's areas.
    RestoreToDepth(depth);
    // Nor may the dismissing click reach the widget below.
    WaitWhileButtons(1);
    FreeMenu(&menu);
    RestoreColour();
}

void ShowMessage2(const char* text1, const char* text2) {
    char message[kMenuTextSize] = {};
    Append(message, text1);
    Append(message, text2);
    ShowMessage(message);
}

void ShowMessage3(const char* text1, const char* text2, const char* text3) {
    char message[kMenuTextSize] = {};
    Append(message, text1);
    Append(message, text2);
    Append(message, text3);
    ShowMessage(message);
}

}  // namespace toolkit
