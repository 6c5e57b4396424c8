// Asks the Wayland compositor WAYLAND_DISPLAY names, through its client
// library opened at run time, whether it is there and offers an input seat.
// SDL 2.26 crashes in its start on a compositor without a seat (weston's
// headless backend has none), so the window asks first.
#pragma once

namespace dospc {

enum class WaylandAnswer { kNoCompositor, kNoSeat, kSeat };

// One connection and one round trip of the registry; kNoCompositor also when
// the client library is missing.
WaylandAnswer AskWaylandCompositor();

}  // namespace dospc
