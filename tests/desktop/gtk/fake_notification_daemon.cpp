/*
 * Plays the desktop notification service on the session bus, so tests can read back what a client
 * asked to show. The constructor starts a thread that connects, claims the service's name, reports
 * the outcome and then runs a main loop. Calls from the bus are handled on that thread, which
 * appends each notification under a mutex and wakes whoever is in wait_for. The destructor stops
 * the loop from inside its own context and joins the thread.
 */
#include "tests/desktop/gtk/fake_notification_daemon.hpp"

#include <future>

namespace quindarex::test {

namespace {

// GDBus checks incoming arguments against these signatures before calling the handler, so the
// handler can unpack them with a fixed format. Replies must match the "out" types as well.
constexpr const char* kIntrospection = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
  </interface>
</node>)";

}  // namespace

// The thread is started in the body, when all members are initialized. The constructor returns
// only after the name was won or refused, so running() is settled from then on.
FakeNotificationDaemon::FakeNotificationDaemon(std::vector<std::string> capabilities)
    : capabilities_(std::move(capabilities)) {
    std::promise<bool> ready;
    auto started = ready.get_future();
    thread_ = std::thread([this, &ready] {
        context_ = g_main_context_new();
        // GDBus delivers method calls to the context that is thread-default at registration, so
        // this must come before the object is registered.
        g_main_context_push_thread_default(context_);
        loop_ = g_main_loop_new(context_, FALSE);
        bool ok = false;
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (address) {
            // A connection of its own, not the process-wide shared one, makes the service a
            // separate peer on the bus and lets it be closed at the end.
            bus_ = g_dbus_connection_new_for_address_sync(
                address,
                GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                     G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, nullptr);
            g_free(address);
        }
        if (bus_) {
            GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
            static const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {}};
            // The object is registered before the name is requested, so a client that sees the
            // name already finds something answering.
            registration_ = g_dbus_connection_register_object(bus_, "/org/freedesktop/Notifications",
                                                              info->interfaces[0], &vtable, this, nullptr, nullptr);
            g_dbus_node_info_unref(info);
            // Flag 4 asks the bus not to queue the request. Reply code 1 means the name is now
            // owned; if another service holds it, the code differs and ok stays false.
            GVariant* r = g_dbus_connection_call_sync(
                bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", "org.freedesktop.Notifications", 4u), G_VARIANT_TYPE("(u)"),
                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
            if (r) {
                guint32 code = 0;
                g_variant_get(r, "(u)", &code);
                ok = code == 1;
                g_variant_unref(r);
            }
        }
        // This is written before the promise is fulfilled, so the waiting constructor sees the
        // value without a lock.
        owned_ = ok;
        ready.set_value(ok);
        if (ok) g_main_loop_run(loop_);
        // Cleanup runs on the same thread for success and failure alike. The object is
        // unregistered before its connection closes, and the context is popped before its last
        // reference is dropped.
        if (bus_) {
            if (registration_) g_dbus_connection_unregister_object(bus_, registration_);
            g_dbus_connection_close_sync(bus_, nullptr, nullptr);
            g_object_unref(bus_);
        }
        g_main_loop_unref(loop_);
        g_main_context_pop_thread_default(context_);
        g_main_context_unref(context_);
    });
    started.wait();
}

FakeNotificationDaemon::~FakeNotificationDaemon() {
    // Without the name the loop never runs, and the thread may already have released loop_ and
    // context_, so neither may be touched.
    if (owned_) {
        // The constructor can return before the loop has begun to run, and a direct quit at that
        // moment would be lost. An idle source waits in the context and fires once the loop is
        // running.
        GSource* s = g_idle_source_new();
        g_source_set_callback(
            s,
            [](gpointer loop) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            loop_, nullptr);
        g_source_attach(s, context_);
        g_source_unref(s);
    }
    // The thread uses the members until it ends, so they may be destroyed only after this join.
    thread_.join();
}

// The count is a total since the start, not the number of new arrivals. On timeout the list may be
// shorter than asked for, so callers check its size; it is copied under the lock.
std::vector<FakeNotificationDaemon::Shown> FakeNotificationDaemon::wait_for(std::size_t count,
                                                                            std::chrono::milliseconds timeout) {
    std::unique_lock lk(m_);
    cv_.wait_for(lk, timeout, [&] { return shown_.size() >= count; });
    return shown_;
}

void FakeNotificationDaemon::on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                                     GVariant* params, GDBusMethodInvocation* invocation, gpointer self) {
    auto* d = static_cast<FakeNotificationDaemon*>(self);
    std::string m(method);
    if (m == "GetServerInformation") {
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "fake", "tests", "1", "1.2"));
    } else if (m == "GetCapabilities") {
        std::vector<const gchar*> caps;
        for (const auto& c : d->capabilities_) caps.push_back(c.c_str());
        // The "^as" format reads a null-terminated array. The pointers borrow from capabilities_,
        // and the variant copies the texts.
        caps.push_back(nullptr);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps.data()));
    } else if (m == "Notify") {
        const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
        guint32 replaces = 0;
        gint32 timeout = 0;
        GVariantIter* actions = nullptr;
        GVariantIter* hints = nullptr;
        // The "&s" strings are borrowed from params and copied into Shown below, while the two
        // iterators belong to this function and are freed after use.
        g_variant_get(params, "(&su&s&s&sasa{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints,
                      &timeout);
        Shown shown{app, summary, body, {}};
        const gchar* key = nullptr;
        GVariant* value = nullptr;
        // Each round hands out a borrowed key and an owned value, so the value is released every
        // time, stored or not. Only string hints are kept; a byte such as the urgency is passed
        // over.
        while (g_variant_iter_next(hints, "{&sv}", &key, &value)) {
            if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
                shown.string_hints[key] = g_variant_get_string(value, nullptr);
            }
            g_variant_unref(value);
        }
        g_variant_iter_free(actions);
        g_variant_iter_free(hints);
        std::uint32_t id;
        {
            std::lock_guard lk(d->m_);
            d->shown_.push_back(std::move(shown));
            // Ids count up from 1, as 0 is not a valid notification id. A request to replace an
            // earlier notification also gets a new entry and a new id.
            id = d->next_id_++;
        }
        d->cv_.notify_all();
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
    } else {
        // Of the declared methods only CloseNotification arrives here. It has no result, but it
        // still needs an empty reply, or the caller would wait for its timeout.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
}

}  // namespace quindarex::test
