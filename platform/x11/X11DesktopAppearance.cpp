// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11DesktopAppearance.h"

#include <QAbstractEventDispatcher>
#include <QColor>
#include <QObject>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <gio/gio.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

struct BackgroundSchema
{
    const char* desktop; // as named in XDG_CURRENT_DESKTOP
    const char* schema;
    const char* pictureKey;
    const char* colourKey;
    // The picture shown while the desktop's dark style is on; nullptr when
    // the desktop has one picture for both styles.
    const char* darkPictureKey;
};

constexpr const char* kGnomeBackground = "org.gnome.desktop.background";
// Where GNOME keeps its colour scheme ("default", "prefer-dark", ...).
constexpr const char* kGnomeInterface = "org.gnome.desktop.interface";
constexpr const char* kColourSchemeKey = "color-scheme";

// Desktops that keep their wallpaper in GSettings, and where.
constexpr BackgroundSchema kSchemas[] = {
    {"GNOME", kGnomeBackground, "picture-uri", "primary-color", "picture-uri-dark"},
    {"GNOME-Classic", kGnomeBackground, "picture-uri", "primary-color", "picture-uri-dark"},
    {"GNOME-Flashback", kGnomeBackground, "picture-uri", "primary-color", "picture-uri-dark"},
    {"Unity", kGnomeBackground, "picture-uri", "primary-color", "picture-uri-dark"},
    {"Budgie", kGnomeBackground, "picture-uri", "primary-color", "picture-uri-dark"},
    {"Pantheon", kGnomeBackground, "picture-uri", "primary-color", "picture-uri-dark"},
    {"MATE", "org.mate.background", "picture-filename", "primary-color", nullptr},
    {"X-Cinnamon", "org.cinnamon.desktop.background", "picture-uri", "primary-color", nullptr},
    {"Cinnamon", "org.cinnamon.desktop.background", "picture-uri", "primary-color", nullptr},
};

bool schemaHasKey(const char* schemaId, const char* key)
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schemaInfo =
        source ? g_settings_schema_source_lookup(source, schemaId, TRUE) : nullptr;
    if (!schemaInfo)
        return false;
    const bool has = g_settings_schema_has_key(schemaInfo, key);
    g_settings_schema_unref(schemaInfo);
    return has;
}

// The settings of `schemaId` when that schema is installed and has every key
// of `keys`; nullptr otherwise. (g_settings_new() aborts the process on a
// schema that is not installed.)
GSettings* settingsWithKeys(const char* schemaId, std::initializer_list<const char*> keys)
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return nullptr;
    GSettingsSchema* schemaInfo = g_settings_schema_source_lookup(source, schemaId, TRUE);
    if (!schemaInfo)
        return nullptr;
    bool usable = true;
    for (const char* key : keys)
        usable = usable && g_settings_schema_has_key(schemaInfo, key);
    GSettings* settings = usable ? g_settings_new_full(schemaInfo, nullptr, nullptr) : nullptr;
    g_settings_schema_unref(schemaInfo);
    return settings;
}

QString takeGString(gchar* text)
{
    QString out = QString::fromUtf8(text);
    g_free(text);
    return out;
}

// A settings object emits "changed" for a key only once the key has been
// read with a handler connected.
void readOnce(GSettings* settings, const char* key)
{
    g_free(g_settings_get_string(settings, key));
}

// GSettings delivers its signals through GLib's main context, which Qt's
// event loop runs only when it is built on GLib (not with QT_NO_GLIB set).
bool eventLoopRunsGlib()
{
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    return dispatcher && dispatcher->inherits("QEventDispatcherGlib");
}

// Xfce keeps its wallpaper in xfconf's "xfce4-desktop" channel, reached
// over the session bus.
constexpr const char* kXfconfService = "org.xfce.Xfconf";
constexpr const char* kXfconfPath = "/org/xfce/Xfconf";
constexpr const char* kXfconfChannel = "xfce4-desktop";
constexpr const char* kXfconfBackdrop = "/backdrop";

bool runsOn(const char* desktop)
{
    const QStringList desktops =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return std::any_of(desktops.begin(), desktops.end(), [&](const QString& d) {
        return QString::compare(d, QLatin1String(desktop), Qt::CaseInsensitive) == 0;
    });
}

// Waits between attempts to connect again to the X server.
constexpr int kFirstRetryMs = 1000;
constexpr int kLastRetryMs = 60000;

} // namespace

struct X11DesktopAppearance::Private
{
    bool settingsLooked = false;
    GSettings* settings = nullptr;
    const BackgroundSchema* schema = nullptr;
    // The colour scheme, when the desktop has a picture for its dark style.
    GSettings* interfaceSettings = nullptr;

    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t rootPixmapAtom = XCB_ATOM_NONE;
    // Notifications of _XROOTPMAP_ID seen. Each is a change of its own: the
    // id alone does not tell (xfdesktop keeps one pixmap and draws anew into
    // it, hsetroot alternates between two), so it is part of the value.
    quint64 rootChanges = 0;

    bool xfconfLooked = false;
    GDBusConnection* bus = nullptr; // set while Xfce's xfconf answers
    guint xfconfSubscription = 0;

    // The change notifications.
    std::function<void()> changed;
    bool settingsWatched = false;
    std::unique_ptr<QSocketNotifier> notifier; // the xcb connection's socket
    QObject context;                           // queued calls and retries
    int retryMs = kFirstRetryMs;

    ~Private()
    {
        notifier.reset();
        unwatchSettings();
        unwatchXfconf();
        if (bus)
            g_object_unref(bus);
        if (settings)
            g_object_unref(settings);
        if (interfaceSettings)
            g_object_unref(interfaceSettings);
        if (connection)
            xcb_disconnect(connection);
    }

    // From the event loop, never from inside a read.
    void notifyLater()
    {
        if (!changed)
            return;
        QMetaObject::invokeMethod(
            &context,
            [this] {
                if (changed)
                    changed();
            },
            Qt::QueuedConnection);
    }

    static void settingsChanged(GSettings*, gchar*, gpointer self)
    {
        static_cast<Private*>(self)->notifyLater();
    }

    bool watchSettings()
    {
        if (settingsWatched)
            return true;
        if (!eventLoopRunsGlib())
            return false;
        g_signal_connect(settings, "changed", G_CALLBACK(settingsChanged), this);
        readOnce(settings, schema->pictureKey);
        readOnce(settings, schema->colourKey);
        if (interfaceSettings) {
            // The colour scheme decides which of the two pictures shows.
            g_signal_connect(interfaceSettings, "changed::color-scheme",
                             G_CALLBACK(settingsChanged), this);
            readOnce(interfaceSettings, kColourSchemeKey);
            readOnce(settings, schema->darkPictureKey);
        }
        settingsWatched = true;
        return true;
    }

    void unwatchSettings()
    {
        if (!settingsWatched)
            return;
        g_signal_handlers_disconnect_by_data(settings, this);
        if (interfaceSettings)
            g_signal_handlers_disconnect_by_data(interfaceSettings, this);
        settingsWatched = false;
    }

    // The backdrop's properties, one "name=value" a line in name order:
    // any change of picture, style or colour gives another text.
    std::optional<QString> xfconfBackdrop()
    {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(
            bus, kXfconfService, kXfconfPath, kXfconfService, "GetAllProperties",
            g_variant_new("(ss)", kXfconfChannel, kXfconfBackdrop), G_VARIANT_TYPE("(a{sv})"),
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
        if (!reply) {
            g_clear_error(&error);
            return std::nullopt;
        }
        QStringList lines;
        GVariantIter* properties = nullptr;
        g_variant_get(reply, "(a{sv})", &properties);
        const gchar* name = nullptr;
        GVariant* value = nullptr;
        while (g_variant_iter_loop(properties, "{&sv}", &name, &value))
            lines.append(QString::fromUtf8(name) + QLatin1Char('=') +
                         takeGString(g_variant_print(value, FALSE)));
        g_variant_iter_free(properties);
        g_variant_unref(reply);
        lines.sort();
        return lines.join(QLatin1Char('\n'));
    }

    // Looked up once, like the settings: xfconf on Xfce when it answers.
    bool desktopXfconf()
    {
        if (xfconfLooked)
            return bus != nullptr;
        xfconfLooked = true;
        if (!runsOn("XFCE"))
            return false;
        // A connection of its own: GLib's shared one is made once per process
        // and never follows another bus address.
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (address)
            bus = g_dbus_connection_new_for_address_sync(
                address,
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, nullptr);
        g_free(address);
        if (bus && !xfconfBackdrop()) {
            g_object_unref(bus);
            bus = nullptr;
        }
        return bus != nullptr;
    }

    static void xfconfChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                              const gchar*, GVariant* parameters, gpointer self)
    {
        const gchar* property = nullptr;
        if (g_variant_is_of_type(parameters, G_VARIANT_TYPE_TUPLE) &&
            g_variant_n_children(parameters) >= 2) {
            GVariant* child = g_variant_get_child_value(parameters, 1);
            if (g_variant_is_of_type(child, G_VARIANT_TYPE_STRING))
                property = g_variant_get_string(child, nullptr);
            if (property && g_str_has_prefix(property, kXfconfBackdrop))
                static_cast<Private*>(self)->notifyLater();
            g_variant_unref(child);
        }
    }

    bool watchXfconf()
    {
        if (xfconfSubscription)
            return true;
        if (!eventLoopRunsGlib())
            return false;
        // PropertyChanged and PropertyRemoved, of this channel only.
        xfconfSubscription = g_dbus_connection_signal_subscribe(
            bus, kXfconfService, kXfconfService, nullptr, kXfconfPath, kXfconfChannel,
            G_DBUS_SIGNAL_FLAGS_NONE, xfconfChanged, this, nullptr);
        return xfconfSubscription != 0;
    }

    void unwatchXfconf()
    {
        if (!xfconfSubscription)
            return;
        g_dbus_connection_signal_unsubscribe(bus, xfconfSubscription);
        xfconfSubscription = 0;
    }

    // Asks for the root window's property changes on the connection and
    // listens on its socket. Asked for before any read of the value, so that
    // no change can fall between.
    bool watchRoot()
    {
        if (notifier)
            return true;
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_generic_error_t* error = xcb_request_check(
            connection,
            xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask));
        if (error) {
            std::free(error);
            return false;
        }
        notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection),
                                                     QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, &context,
                         [this] { readEvents(); });
        // The check's round trip may have queued an event already.
        takeEvents(xcb_poll_for_queued_event);
        return true;
    }

    // Unread events would pile up on the connection.
    void unwatchRoot()
    {
        if (!notifier)
            return;
        notifier.reset();
        const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &none);
        xcb_flush(connection);
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
            std::free(event);
    }

    // Takes the events `next` gives; a notification when one of them is a
    // change of the wallpaper's property.
    void takeEvents(xcb_generic_event_t* (*next)(xcb_connection_t*))
    {
        bool relevant = false;
        while (xcb_generic_event_t* event = next(connection)) {
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                const auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
                relevant |= property->window == root && property->atom == rootPixmapAtom;
            }
            std::free(event);
        }
        if (relevant) {
            ++rootChanges;
            notifyLater();
        }
    }

    void readEvents()
    {
        takeEvents(xcb_poll_for_event);
        if (xcb_connection_has_error(connection))
            lostConnection();
    }

    // The server closed the connection (or it broke): connect again, now
    // and then later, and tell of a possible change once connected.
    void lostConnection()
    {
        notifier.reset();
        xcb_disconnect(connection);
        connection = nullptr;
        retryMs = kFirstRetryMs;
        reconnect();
    }

    void reconnect()
    {
        if (!changed)
            return;
        if (connectX()) {
            notifyLater();
            return;
        }
        QTimer::singleShot(retryMs, &context, [this] { reconnect(); });
        retryMs = std::min(retryMs * 2, kLastRetryMs);
    }

    // Looked up once: the running desktop does not change under a program.
    GSettings* desktopSettings()
    {
        if (settingsLooked)
            return settings;
        settingsLooked = true;
        const QStringList desktops =
            qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
        for (const QString& desktop : desktops) {
            for (const BackgroundSchema& candidate : kSchemas) {
                if (QString::compare(desktop, QLatin1String(candidate.desktop),
                                     Qt::CaseInsensitive) != 0)
                    continue;
                settings =
                    settingsWithKeys(candidate.schema, {candidate.pictureKey, candidate.colourKey});
                if (!settings)
                    continue;
                schema = &candidate;
                // An older schema without the dark picture shows one picture
                // in both styles.
                if (candidate.darkPictureKey &&
                    schemaHasKey(candidate.schema, candidate.darkPictureKey))
                    interfaceSettings = settingsWithKeys(kGnomeInterface, {kColourSchemeKey});
                return settings;
            }
        }
        return nullptr;
    }

    // The key of the picture that the desktop shows in its current style.
    const char* pictureKey() const
    {
        if (interfaceSettings) {
            gchar* scheme = g_settings_get_string(interfaceSettings, kColourSchemeKey);
            const bool dark = g_strcmp0(scheme, "prefer-dark") == 0;
            g_free(scheme);
            if (dark)
                return schema->darkPictureKey;
        }
        return schema->pictureKey;
    }

    bool connectX()
    {
        if (connection && !xcb_connection_has_error(connection))
            return true;
        if (connection) {
            notifier.reset();
            xcb_disconnect(connection);
            connection = nullptr;
        }
        int screenNumber = 0;
        xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
        if (!c || xcb_connection_has_error(c)) {
            if (c)
                xcb_disconnect(c);
            return false;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        if (!it.rem) {
            xcb_disconnect(c);
            return false;
        }
        static const char kAtom[] = "_XROOTPMAP_ID";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kAtom - 1, kAtom), nullptr);
        if (!atom) {
            xcb_disconnect(c);
            return false;
        }
        connection = c;
        root = it.data->root;
        rootPixmapAtom = atom->atom;
        std::free(atom);
        if (changed && !watchRoot()) {
            xcb_disconnect(connection);
            connection = nullptr;
            return false;
        }
        return true;
    }

    std::optional<QString> rootPixmap()
    {
        if (!connectX())
            return std::nullopt;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, root, rootPixmapAtom, XCB_ATOM_PIXMAP, 0, 1), nullptr);
        if (!reply)
            return std::nullopt;
        std::optional<QString> out;
        if (reply->type == XCB_ATOM_PIXMAP && reply->format == 32 &&
            xcb_get_property_value_length(reply) == 4) {
            quint32 id = 0;
            std::memcpy(&id, xcb_get_property_value(reply), sizeof id);
            out = QStringLiteral("0x%1").arg(id, 0, 16);
        }
        std::free(reply);
        // Events that came with the reply wait in xcb's queue, where the
        // socket no longer shows them.
        if (notifier)
            takeEvents(xcb_poll_for_queued_event);
        if (out && rootChanges > 0)
            *out += QStringLiteral(" #%1").arg(rootChanges);
        return out;
    }
};

X11DesktopAppearance::X11DesktopAppearance() : d(std::make_unique<Private>()) {}

X11DesktopAppearance::~X11DesktopAppearance() = default;

std::optional<QString> X11DesktopAppearance::wallpaper()
{
    if (GSettings* settings = d->desktopSettings())
        return takeGString(g_settings_get_string(settings, d->pictureKey()));
    if (d->desktopXfconf()) {
        // xfdesktop that starts after us draws the desktop without touching
        // xfconf: its setting of the root's pixmap counts too.
        std::optional<QString> text = d->xfconfBackdrop();
        if (const auto root = d->rootPixmap(); text && root)
            *text += QLatin1Char('\n') + *root;
        return text;
    }
    return d->rootPixmap();
}

std::optional<QString> X11DesktopAppearance::backgroundColour()
{
    if (GSettings* settings = d->desktopSettings())
        return colourText(takeGString(g_settings_get_string(settings, d->schema->colourKey)));
    // Xfce's colours are part of its backdrop's text.
    return std::nullopt;
}

bool X11DesktopAppearance::setChanged(std::function<void()> handler)
{
    d->changed = std::move(handler);
    if (!d->changed) {
        d->unwatchSettings();
        d->unwatchXfconf();
        d->unwatchRoot();
        return false;
    }
    if (d->desktopSettings())
        return d->watchSettings();
    if (d->desktopXfconf()) {
        if (d->connection && !xcb_connection_has_error(d->connection))
            d->watchRoot();
        else
            d->connectX();
        return d->watchXfconf();
    }
    if (d->connection && !xcb_connection_has_error(d->connection))
        return d->watchRoot();
    return d->connectX();
}

QString X11DesktopAppearance::colourText(const QString& setting)
{
    const QColor colour = QColor::fromString(setting.trimmed());
    if (!setting.trimmed().startsWith(QLatin1Char('#')) || !colour.isValid())
        return setting;
    return QStringLiteral("%1 %2 %3").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}
