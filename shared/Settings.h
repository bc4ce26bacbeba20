// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Registry.h"
#include "SettingsKeys.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <utility>

// The values of the settings key (SettingsKeys::LumetKey), one description
// each: name, type, the default each reader takes for an absent value, and
// how a reader interprets a value out of its range.
//
// This is a table of descriptions, not a settings object: nothing is cached.
// Every step opens the key, reads or writes what it needs through the
// accessors below and closes it again, at its own moment.
namespace Settings {

// The steps that read the key. Where two readers take different defaults for
// the same value, that is on purpose: each row below names them.
enum class Reader
{
    LumetStart,     // lumet's start (and its character commands)
    LumetOptions,   // each opening of lumet's options dialog
    NimbraSettings, // nimbra's settings dialog
    NimbraPlayer,   // nimbra's full-screen player and the host modes
    NimbraPreview,  // nimbra's preview
};

struct StringValue
{
    using Type = QString;
};
struct IntegerValue
{
    using Type = int;
};
struct BooleanValue
{
    using Type = bool;
};

// The data folder, with its trailing separator. lumet runs the first-start
// setup without it; nimbra refuses to start.
struct ApplicationDir : StringValue
{
    static const QString& name() { return SettingsKeys::ApplicationDir; }
    static QString defaultFor(Reader) { return {}; }
};

// Whether the character is shown.
struct ShowLumet : BooleanValue
{
    static const QString& name() { return SettingsKeys::ShowLumet; }
    static bool defaultFor(Reader) { return true; }
};

// 1 "Order", 2 "Random", 3 "Assigned File"; any other value acts as 3.
struct LumetPlayMode : IntegerValue
{
    static const QString& name() { return SettingsKeys::LumetPlayMode; }
    static int defaultFor(Reader) { return 3; }
    static int value(int stored) { return stored == 1 || stored == 2 ? stored : 3; }
};

// The character movie shown last.
struct LumetFile : StringValue
{
    static const QString& name() { return SettingsKeys::LumetFile; }
    static QString defaultFor(Reader) { return {}; }
};

// The stage's corner; -1 places it automatically.
struct Left : IntegerValue
{
    static const QString& name() { return SettingsKeys::Left; }
    static int defaultFor(Reader) { return -1; }
};
struct Top : IntegerValue
{
    static const QString& name() { return SettingsKeys::Top; }
    static int defaultFor(Reader) { return -1; }
};

// The current screen-saver movie.
struct ScreenSaverFile : StringValue
{
    static const QString& name() { return SettingsKeys::ScreenSaverFile; }
    static QString defaultFor(Reader) { return {}; }
};

// 1 "Order", 2 "Random", 3 "Assigned File". The dialogs show any other
// value as 3 and offer 1 for an absent one; the player has no default of
// its own: 0 moves neither in order nor at random.
struct ScreenPlayMode : IntegerValue
{
    static const QString& name() { return SettingsKeys::ScreenPlayMode; }
    static int defaultFor(Reader reader) { return reader == Reader::NimbraPlayer ? 0 : 1; }
    static int value(int stored) { return stored == 1 || stored == 2 ? stored : 3; }
};

// The exit password's digest (shared/Password); empty means none. No dialog
// reads it.
struct ScreenPassword : StringValue
{
    static const QString& name() { return SettingsKeys::ScreenPassword; }
    static QString defaultFor(Reader) { return {}; }
};

// 1 "Key down"; any other value acts as 2 "Key down and Mouse action".
struct ScreenRestore : IntegerValue
{
    static const QString& name() { return SettingsKeys::ScreenRestore; }
    static int defaultFor(Reader) { return 1; }
    static int value(int stored) { return stored == 1 ? 1 : 2; }
};

// 1 "Play one each time"; any other value acts as 2 "Play multi each time".
// nimbra's settings dialog alone offers 2 for an absent value.
struct ScreenPlayCount : IntegerValue
{
    static const QString& name() { return SettingsKeys::ScreenPlayCount; }
    static int defaultFor(Reader reader) { return reader == Reader::NimbraSettings ? 2 : 1; }
    static int value(int stored) { return stored == 1 ? 1 : 2; }
};

// Minutes a short movie plays under "Play multi each time". lumet's dialog
// offers 0 to 100, nimbra's 1 to 10, and shows a stored value outside as the
// nearest end; the player takes the value as it is.
struct ScreenPlayTime : IntegerValue
{
    static const QString& name() { return SettingsKeys::ScreenPlayTime; }
    static int defaultFor(Reader) { return 2; }
    static int minimumFor(Reader reader) { return reader == Reader::NimbraSettings ? 1 : 0; }
    static int maximumFor(Reader reader) { return reader == Reader::NimbraSettings ? 10 : 100; }
    static int value(Reader reader, int stored)
    {
        return std::clamp(stored, minimumFor(reader), maximumFor(reader));
    }
};

// The hourly chime.
struct AlarmClock : BooleanValue
{
    static const QString& name() { return SettingsKeys::AlarmClock; }
    static bool defaultFor(Reader) { return false; }
};

// 1 "Ding", 2 "Ring", 3 "Music"; the dialog shows any other value as 3.
struct ClockSound : IntegerValue
{
    static const QString& name() { return SettingsKeys::ClockSound; }
    static int defaultFor(Reader) { return 1; }
    static int value(int stored) { return stored == 1 || stored == 2 ? stored : 3; }
};

// Indexes into the sound library's dings and rings; -1 for none.
struct ClockDingIndex : IntegerValue
{
    static const QString& name() { return SettingsKeys::ClockDingIndex; }
    static int defaultFor(Reader) { return 0; }
};
struct ClockRingIndex : IntegerValue
{
    static const QString& name() { return SettingsKeys::ClockRingIndex; }
    static int defaultFor(Reader) { return 0; }
};

// The WAV or MP3 file played for "Music".
struct ClockMusicFile : StringValue
{
    static const QString& name() { return SettingsKeys::ClockMusicFile; }
    static QString defaultFor(Reader) { return {}; }
};

// The task timer. The options dialog shows the running program's value,
// not this one.
struct StartTask : BooleanValue
{
    static const QString& name() { return SettingsKeys::StartTask; }
    static bool defaultFor(Reader) { return false; }
};

namespace detail {
inline QString read(const TRegistry& key, const QString& name, const QString& fallback)
{
    return ReadStringOr(key, name, fallback);
}
inline int read(const TRegistry& key, const QString& name, int fallback)
{
    return ReadIntegerOr(key, name, fallback);
}
inline bool read(const TRegistry& key, const QString& name, bool fallback)
{
    return ReadBoolOr(key, name, fallback);
}
inline void write(TRegistry& key, const QString& name, const QString& value)
{
    key.WriteString(name, value);
}
inline void write(TRegistry& key, const QString& name, int value)
{
    key.WriteInteger(name, value);
}
inline void write(TRegistry& key, const QString& name, bool value)
{
    key.WriteBool(name, value);
}
} // namespace detail

// The stored value, or `fallback` when it is absent. A value stored with
// another type throws ERegistryException naming it.
template <typename Value>
typename Value::Type ReadOr(const TRegistry& key, const typename Value::Type& fallback)
{
    return detail::read(key, Value::name(), fallback);
}

// The stored value, or the reader's default when it is absent.
template <typename Value> typename Value::Type Read(const TRegistry& key, Reader reader)
{
    return ReadOr<Value>(key, Value::defaultFor(reader));
}

template <typename Value> void Write(TRegistry& key, const typename Value::Type& value)
{
    detail::write(key, Value::name(), value);
}

// Where a step says what went wrong (a message box, in the programs).
using Report = std::function<void(const QString& message)>;

// Runs `read`; an error it raises (a value of the wrong type) is reported
// and the caller carries on. Returns whether the read finished.
bool ReadReporting(const std::function<void()>& read, const Report& report);

// As Read, but a value of the wrong type is reported with its name and then
// counts as absent: one bad value must not cost a step the rest of its reads.
// `fallback` stands for an absent or unreadable value.
template <typename Value>
typename Value::Type ReadOrReport(const TRegistry& key, const typename Value::Type& fallback,
                                  const Report& report)
{
    typename Value::Type value = fallback;
    ReadReporting([&] { value = ReadOr<Value>(key, fallback); }, report);
    return value;
}

template <typename Value>
typename Value::Type ReadOrReport(const TRegistry& key, Reader reader, const Report& report)
{
    return ReadOrReport<Value>(key, Value::defaultFor(reader), report);
}

// One step's reads from its open key, each through ReadOrReport: the one
// way the dialogs and lumet's start read, so that a bad value is said the
// same way everywhere. It holds no value; every get() reads the key.
class ReportingReader
{
public:
    ReportingReader(const TRegistry& key, Reader reader, Report report)
        : m_key(key), m_reader(reader), m_report(std::move(report))
    {
    }

    template <typename Value> typename Value::Type get() const
    {
        return ReadOrReport<Value>(m_key, m_reader, m_report);
    }

    // For a value whose step keeps what it held when the value is absent.
    template <typename Value> typename Value::Type getOr(const typename Value::Type& held) const
    {
        return ReadOrReport<Value>(m_key, held, m_report);
    }

private:
    const TRegistry& m_key;
    Reader m_reader;
    Report m_report;
};

} // namespace Settings
