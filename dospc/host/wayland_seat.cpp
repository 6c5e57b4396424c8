#include "dospc/host/private/wayland_seat.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstring>

namespace dospc {
namespace {

constexpr const char* kWaylandClientSoname = "libwayland-client.so.0";
// wl_display's request that makes the registry, by its number in the core
// protocol.
constexpr uint32_t kGetRegistryOpcode = 1;

// The registry's events, in the protocol's order; only the first is used.
struct RegistryListener {
    void (*global)(void* data, void* registry, uint32_t name, const char* interface,
                   uint32_t version);
    void (*global_remove)(void* data, void* registry, uint32_t name);
};

void OnGlobal(void* data, void* /*registry*/, uint32_t /*name*/, const char* interface,
              uint32_t /*version*/) {
    if (std::strcmp(interface, "wl_seat") == 0) *static_cast<bool*>(data) = true;
}

void OnGlobalRemove(void* /*data*/, void* /*registry*/, uint32_t /*name*/) {}

constexpr RegistryListener kListener{&OnGlobal, &OnGlobalRemove};

// The few calls of the client library, declared here: its header's inline
// wrappers would need the library linked.
struct Client {
    void* (*display_connect)(const char*);
    void (*display_disconnect)(void*);
    int (*display_roundtrip)(void*);
    void* (*proxy_marshal_constructor)(void*, uint32_t, const void*, ...);
    int (*proxy_add_listener)(void*, void (**)(void), void*);
    void (*proxy_destroy)(void*);
    const void* registry_interface;
};

template <typename Slot>
bool Bind(void* handle, const char* name, Slot* slot) {
    *slot = reinterpret_cast<Slot>(dlsym(handle, name));
    return *slot != nullptr;
}

WaylandAnswer Ask(const Client& c) {
    void* display = c.display_connect(nullptr);
    if (display == nullptr) return WaylandAnswer::kNoCompositor;
    bool seat = false;
    void* registry =
        c.proxy_marshal_constructor(display, kGetRegistryOpcode, c.registry_interface, nullptr);
    bool answered = false;
    if (registry != nullptr) {
        // The library takes the listener as a table of functions.
        c.proxy_add_listener(
            registry, reinterpret_cast<void (**)(void)>(const_cast<RegistryListener*>(&kListener)),
            &seat);
        answered = c.display_roundtrip(display) >= 0;
        c.proxy_destroy(registry);
    }
    c.display_disconnect(display);
    if (!answered) return WaylandAnswer::kNoCompositor;
    return seat ? WaylandAnswer::kSeat : WaylandAnswer::kNoSeat;
}

}  // namespace

WaylandAnswer AskWaylandCompositor() {
    void* handle = dlopen(kWaylandClientSoname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return WaylandAnswer::kNoCompositor;
    Client c{};
    const bool bound = Bind(handle, "wl_display_connect", &c.display_connect) &&
                       Bind(handle, "wl_display_disconnect", &c.display_disconnect) &&
                       Bind(handle, "wl_display_roundtrip", &c.display_roundtrip) &&
                       Bind(handle, "wl_proxy_marshal_constructor", &c.proxy_marshal_constructor) &&
                       Bind(handle, "wl_proxy_add_listener", &c.proxy_add_listener) &&
                       Bind(handle, "wl_proxy_destroy", &c.proxy_destroy);
    c.registry_interface = dlsym(handle, "wl_registry_interface");
    const WaylandAnswer answer =
        bound && c.registry_interface != nullptr ? Ask(c) : WaylandAnswer::kNoCompositor;
    dlclose(handle);
    return answer;
}

}  // namespace dospc
