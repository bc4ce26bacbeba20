// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11DesktopAppearance.h"

#include <QColor>
#include <QStringList>

#include <gio/gio.h>
#include <xcb/xcb.h>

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

    ~Private()
    {
        if (settings)
            g_object_unref(settings);
        if (interfaceSettings)
            g_object_unref(interfaceSettings);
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
        return takeGString(g_settings_get_string(settings, d->pictureKey()));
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
