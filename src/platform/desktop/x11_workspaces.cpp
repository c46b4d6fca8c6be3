#include "platform/desktop/x11_workspaces.h"

#include <QGuiApplication>
#include <QWindow>

#include <array>
#include <cstdint>
#include <cstdlib>

#include <xcb/xcb.h>

namespace quorl {
namespace {

constexpr std::uint32_t everyWorkspace = 0xFFFFFFFF;
constexpr std::uint32_t netWmStateAdd = 1;
// The pager's source indication: a request from an ordinary application.
constexpr std::uint32_t fromApplication = 1;

xcb_atom_t x11Atom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, std::uint16_t(std::char_traits<char>::length(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

void x11SendToRoot(xcb_connection_t *connection, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                   std::array<std::uint32_t, 5> data)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    for (std::size_t index = 0; index < data.size(); ++index)
        message.data.data32[index] = data[index];
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
}

} // namespace

bool keepOnEveryWorkspace(QWindow &window)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t *connection = x11->connection();
    const auto id = xcb_window_t(window.winId());
    const xcb_atom_t desktop = x11Atom(connection, "_NET_WM_DESKTOP");
    const xcb_atom_t state = x11Atom(connection, "_NET_WM_STATE");
    const xcb_atom_t sticky = x11Atom(connection, "_NET_WM_STATE_STICKY");
    if (desktop == XCB_ATOM_NONE || state == XCB_ATOM_NONE || sticky == XCB_ATOM_NONE)
        return false;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &everyWorkspace);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (screen) {
        x11SendToRoot(connection, screen->root, id, desktop, {everyWorkspace, fromApplication, 0, 0, 0});
        x11SendToRoot(connection, screen->root, id, state, {netWmStateAdd, sticky, 0, fromApplication, 0});
    }
    xcb_flush(connection);
    return true;
}

} // namespace quorl
