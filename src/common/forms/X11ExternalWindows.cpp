/*
 * Finds another program's window by walking the X server's window trees, and can ask it to close.
 * Both public calls open a connection of their own, look the window up by class and title and drop
 * the connection on return, so nothing is kept between calls. The lookup starts at each screen's
 * root, descends a limited number of levels and reads the properties of one window at a time. Each
 * query waits for its reply, so the time grows with the number of windows visited.
 */
#include "common/forms/X11ExternalWindows.h"

#include <QByteArray>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace morlix {

namespace {

// Frames of a reparenting window manager sit between the root and the program's window.
constexpr int kSearchDepth = 3;

// xcb replies come from malloc and belong to the caller, so they must be released with free, not
// delete.
struct FreeDeleter
{
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using XcbReply = std::unique_ptr<T, FreeDeleter>;

class Connection
{
public:
    // xcb_connect returns a non-null object even on failure, so errors are read through ok() and
    // the disconnect is due in either case.
    Connection() : m_connection(xcb_connect(nullptr, nullptr)) {}
    ~Connection() { xcb_disconnect(m_connection); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool ok() const { return xcb_connection_has_error(m_connection) == 0; }
    xcb_connection_t* get() const { return m_connection; }

    xcb_atom_t atom(const char* name) const
    {
        // The 0 lets the server create a name it does not know yet, so XCB_ATOM_NONE is left for a
        // failed request.
        const auto cookie = xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
        const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_connection, cookie, nullptr));
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    QByteArray property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const
    {
        // The length counts units of four bytes, so at most 16 KiB are read and a longer value is
        // cut there. A missing property reports format 0 and one of another type carries no bytes,
        // so both come back empty.
        const auto cookie = xcb_get_property(m_connection, 0, window, property, type, 0, 4096);
        const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection, cookie, nullptr));
        if (!reply || reply->format != 8) {
            return {};
        }
        return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                          xcb_get_property_value_length(reply.get()));
    }

private:
    xcb_connection_t* m_connection;
};

struct Wanted
{
    QString windowClass;
    QString caption;
};

bool matches(const Connection& x, xcb_window_t window, const Wanted& wanted, xcb_atom_t netWmName,
             xcb_atom_t utf8String)
{
    const QByteArray wmClass = x.property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    if (wmClass.isEmpty()) {
        return false;
    }
    // Each of the two strings ends with a zero byte, so "app\0App\0" splits into "app", "App" and
    // an empty piece. Empty pieces are skipped, or they would match an empty wanted class.
    const QList<QByteArray> names = wmClass.split('\0'); // instance, class
    bool classMatches = false;
    for (const QByteArray& name : names) {
        classMatches =
            classMatches || (!name.isEmpty() && QString::fromLocal8Bit(name) == wanted.windowClass);
    }
    if (!classMatches) {
        return false;
    }
    QByteArray title = x.property(window, netWmName, utf8String);
    QString caption = QString::fromUtf8(title);
    // The older title is asked for only when the UTF-8 one is absent or empty, and is decoded as
    // Latin-1, the encoding of the STRING type.
    if (title.isEmpty()) {
        title = x.property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
        caption = QString::fromLatin1(title);
    }
    return caption == wanted.caption;
}

std::optional<xcb_window_t> search(const Connection& x, xcb_window_t parent, int depth, const Wanted& wanted,
                                   xcb_atom_t netWmName, xcb_atom_t utf8String)
{
    const auto cookie = xcb_query_tree(x.get(), parent);
    const XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x.get(), cookie, nullptr));
    // A window can vanish during the walk; its query then yields no reply and the search goes on
    // with its siblings.
    if (!tree) {
        return std::nullopt;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // All siblings are checked before any is entered, so a window at this level wins over one
    // nested inside an earlier sibling.
    for (int i = 0; i < count; ++i) {
        if (matches(x, children[i], wanted, netWmName, utf8String)) {
            return children[i];
        }
    }
    // The root's children are examined at depth 0, so with a limit of 3 the walk covers children,
    // grandchildren and great-grandchildren of the root.
    if (depth + 1 < kSearchDepth) {
        for (int i = 0; i < count; ++i) {
            if (const auto found = search(x, children[i], depth + 1, wanted, netWmName, utf8String)) {
                return found;
            }
        }
    }
    return std::nullopt;
}

std::optional<xcb_window_t> find(const Connection& x, const Wanted& wanted)
{
    const xcb_atom_t netWmName = x.atom("_NET_WM_NAME");
    const xcb_atom_t utf8String = x.atom("UTF8_STRING");
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(x.get())); screens.rem > 0;
         xcb_screen_next(&screens)) {
        if (const auto found = search(x, screens.data->root, 0, wanted, netWmName, utf8String)) {
            return found;
        }
    }
    return std::nullopt;
}

bool onX11()
{
    return QGuiApplication::platformName() == QStringLiteral("xcb");
}

} // namespace

std::optional<quintptr> X11ExternalWindows::findWindow(const QString& windowClass, const QString& caption)
{
    if (!onX11()) {
        return std::nullopt;
    }
    const Connection x;
    if (!x.ok()) {
        return std::nullopt;
    }
    const auto window = find(x, {windowClass, caption});
    return window ? std::optional<quintptr>(*window) : std::nullopt;
}

bool X11ExternalWindows::postClose(const QString& windowClass, const QString& caption)
{
    if (!onX11()) {
        return false;
    }
    const Connection x;
    if (!x.ok()) {
        return false;
    }
    const auto window = find(x, {windowClass, caption});
    if (!window) {
        return false;
    }
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = *window;
    event.type = x.atom("WM_PROTOCOLS");
    event.data.data32[0] = x.atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    xcb_send_event(x.get(), 0, *window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    // Without the flush the event could still be in xcb's buffer when the connection closes on
    // return. True means that the request was sent, not that the window has closed.
    xcb_flush(x.get());
    return true;
}

} // namespace morlix
