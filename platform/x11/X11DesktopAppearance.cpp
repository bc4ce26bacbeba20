// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11DesktopAppearance.h"

#include <QColor>
#include <QStringList>

#include <gio/gio.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

struct BackgroundSchema
{
    const char* desktop; // as named in XDG_CURRENT_DESKTOP
    const char* schema;
    const char* pictureKey;
    const char* colourKey;
};

// Desktops that keep their wallpaper in GSettings, and where.
constexpr BackgroundSchema kSchemas[] = {
    {"GNOME", "org.gnome.desktop.background", "picture-uri", "primary-color"},
    {"GNOME-Classic", "org.gnome.desktop.background", "picture-uri", "primary-color"},
    {"GNOME-Flashback", "org.gnome.desktop.background", "picture-uri", "primary-color"},
    {"Unity", "org.gnome.desktop.background", "picture-uri", "primary-color"},
    {"Budgie", "org.gnome.desktop.background", "picture-uri", "primary-color"},
    {"Pantheon", "org.gnome.desktop.background", "picture-uri", "primary-color"},
    {"MATE", "org.mate.background", "picture-filename", "primary-color"},
    {"X-Cinnamon", "org.cinnamon.desktop.background", "picture-uri", "primary-color"},
    {"Cinnamon", "org.cinnamon.desktop.background", "picture-uri", "primary-color"},
};

QString takeGString(gchar* text)
{
    QString out = QString::fromUtf8(text);
    g_free(text);
    return out;
}

} // namespace

struct X11DesktopAppearance::Private
{
    bool settingsLooked = false;
    GSettings* settings = nullptr;
    const BackgroundSchema* schema = nullptr;

    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t rootPixmapAtom = XCB_ATOM_NONE;

    ~Private()
    {
        if (settings)
            g_object_unref(settings);
        if (connection)
            xcb_disconnect(connection);
    }

    // Looked up once: the running desktop does not change under a program.
    GSettings* desktopSettings()
    {
        if (settingsLooked)
            return settings;
        settingsLooked = true;
        const QStringList desktops =
            qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
        GSettingsSchemaSource* source = g_settings_schema_source_get_default();
        if (!source)
            return nullptr;
        for (const QString& desktop : desktops) {
            for (const BackgroundSchema& candidate : kSchemas) {
                if (QString::compare(desktop, QLatin1String(candidate.desktop),
                                     Qt::CaseInsensitive) != 0)
                    continue;
                // g_settings_new() aborts the process on a schema that is not
                // installed, so look it up first.
                GSettingsSchema* schemaInfo =
                    g_settings_schema_source_lookup(source, candidate.schema, TRUE);
                if (!schemaInfo)
                    continue;
                const bool usable = g_settings_schema_has_key(schemaInfo, candidate.pictureKey) &&
                                    g_settings_schema_has_key(schemaInfo, candidate.colourKey);
                if (usable)
                    settings = g_settings_new_full(schemaInfo, nullptr, nullptr);
                g_settings_schema_unref(schemaInfo);
                if (settings) {
                    schema = &candidate;
                    return settings;
                }
            }
        }
        return nullptr;
    }

    bool connectX()
    {
        if (connection && !xcb_connection_has_error(connection))
            return true;
        if (connection) {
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
        return out;
    }
};

X11DesktopAppearance::X11DesktopAppearance() : d(std::make_unique<Private>()) {}

X11DesktopAppearance::~X11DesktopAppearance() = default;

std::optional<QString> X11DesktopAppearance::wallpaper()
{
    if (GSettings* settings = d->desktopSettings())
        return takeGString(g_settings_get_string(settings, d->schema->pictureKey));
    return d->rootPixmap();
}

std::optional<QString> X11DesktopAppearance::backgroundColour()
{
    if (GSettings* settings = d->desktopSettings())
        return colourText(takeGString(g_settings_get_string(settings, d->schema->colourKey)));
    return std::nullopt;
}

QString X11DesktopAppearance::colourText(const QString& setting)
{
    const QColor colour = QColor::fromString(setting.trimmed());
    if (!setting.trimmed().startsWith(QLatin1Char('#')) || !colour.isValid())
        return setting;
    return QStringLiteral("%1 %2 %3").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}
