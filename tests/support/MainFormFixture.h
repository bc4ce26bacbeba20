// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lumet/MainForm.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeDesktopAppearance.h"
#include "platform/fake/FakeFileOpenDialog.h"
#include "platform/fake/FakeLibraryLoader.h"
#include "platform/fake/FakeMessageBox.h"
#include "platform/fake/FakePower.h"
#include "platform/fake/FakeProgramLauncher.h"
#include "platform/fake/FakeRegistryStorage.h"
#include "platform/fake/FakeShell.h"
#include "platform/fake/FakeStageDesktop.h"
#include "platform/fake/FakeStageView.h"
#include "platform/fake/FakeTempFolder.h"
#include "platform/fake/FakeTrayPresence.h"
#include "platform/fake/FakeWindowHints.h"
#include "shared/SettingsKeys.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// The main window on stand-ins for everything outside it: a program folder
// (with empty "Lumets" and "ScreenSaver" folders) and a temporary folder in a
// throwaway directory, a settings file in memory, and fakes for the desktop,
// the stage's web view, the dialogs, the launcher and the libraries.
class MainFormFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_programDir = m_dir.filePath(QStringLiteral("app")) + QLatin1Char('/');
        m_library = m_programDir + QStringLiteral("Lumets/");
        m_tempDir = m_dir.filePath(QStringLiteral("tmp")) + QLatin1Char('/');
        m_dataDir = m_dir.filePath(QStringLiteral("data/Lumet")) + QLatin1Char('/');
        ASSERT_TRUE(QDir().mkpath(m_library));
        ASSERT_TRUE(QDir().mkpath(m_programDir + QStringLiteral("ScreenSaver")));
        ASSERT_TRUE(QDir().mkpath(m_tempDir));
        m_temp.dir = m_tempDir;
    }

    lumet::MainFormServices services()
    {
        lumet::MainFormServices s;
        s.registry.storage = &m_storage;
        s.registry.desktop = &m_appearance;
        s.messages = &m_messages;
        s.launcher = &m_launcher;
        s.windowHints = &m_hints;
        s.tray = &m_tray;
        s.tempFolder = &m_temp;
        s.libraries = &m_libraries;
        s.clock = &m_clock;
        s.openDialog = &m_openDialog;
        s.shell = &m_shell;
        s.power = &m_power;
        s.programDir = m_programDir;
        s.dataDir = m_dataDir;
        s.stageDesktop = &m_desktop;
        s.makeStageView = [this](QWidget* parent) {
            auto view = std::make_unique<FakeStageView>(parent);
            m_view = view.get();
            return view;
        };
        return s;
    }

    // The main window as the entry point makes it, before start-up.
    std::unique_ptr<lumet::TMainForm> makeForm()
    {
        return std::make_unique<lumet::TMainForm>(services());
    }

    // Starts the main window on the settings file as it is now, and shows
    // it when the character is shown, as the entry point does.
    std::unique_ptr<lumet::TMainForm> startForm()
    {
        auto form = makeForm();
        form->FormCreate();
        if (form->ShowLumet)
            form->show();
        return form;
    }

    // Replaces the settings file with lumet's key holding the registry lines
    // `values` (and nothing else: "ApplicationDir" absent means a first start).
    void writeSettings(const QByteArray& values)
    {
        m_storage.content =
            "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet]\r\n" + values + "\r\n";
    }
    // The same, for a program that has started from this folder before.
    void writeSettingsOfThisFolder(const QByteArray& values)
    {
        writeSettings("\"ApplicationDir\"=\"" + m_programDir.toUtf8() + "\"\r\n" + values);
    }

    // A fresh read of the settings file, as the next start would see it;
    // nothing when the value is absent.
    std::optional<int> storedInteger(const QString& name)
    {
        TRegistry key(RegistryBackends{&m_storage, nullptr, nullptr});
        key.SetRootKey(RootKey::LocalMachine);
        if (!key.OpenKey(SettingsKeys::LumetKey, false) || !key.ValueExists(name))
            return std::nullopt;
        return key.ReadInteger(name);
    }
    std::optional<QString> storedString(const QString& name)
    {
        TRegistry key(RegistryBackends{&m_storage, nullptr, nullptr});
        key.SetRootKey(RootKey::LocalMachine);
        if (!key.OpenKey(SettingsKeys::LumetKey, false) || !key.ValueExists(name))
            return std::nullopt;
        return key.ReadString(name);
    }

    static void writeFile(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(content);
    }

    // The fixed header of an uncompressed SWF movie with a `width` x `height`
    // pixel frame: enough for the header reader to size the stage.
    static QByteArray swfMovie(int width, int height)
    {
        QByteArray rect;
        quint64 bits = 0;
        int count = 0;
        const auto put = [&](quint32 value, int n) {
            for (int i = n - 1; i >= 0; --i) {
                bits = (bits << 1) | ((value >> i) & 1u);
                if (++count == 8) {
                    rect.append(static_cast<char>(bits & 0xff));
                    bits = 0;
                    count = 0;
                }
            }
        };
        put(16, 5);
        for (int twips : {0, width * 20, 0, height * 20})
            put(static_cast<quint32>(twips), 16);
        if (count)
            put(0, 8 - count);
        QByteArray body = rect + QByteArray("\x00\x18\x01\x00", 4) + QByteArray(8, '\0');
        const quint32 length = static_cast<quint32>(8 + body.size());
        QByteArray head("FWS\x08", 4);
        for (int i = 0; i < 4; ++i)
            head.append(static_cast<char>((length >> (8 * i)) & 0xff));
        return head + body;
    }

    // The commands the menu offers whatever the state, "Options ..." aside.
    static QList<QAction*> commands(lumet::TMainForm& form)
    {
        return {form.MAbout,      form.MLumetFile, form.MShowLumet, form.MStartScreenSavers,
                form.MStartTimer, form.MDateTime,  form.MExit};
    }

    QTemporaryDir m_dir;
    QString m_programDir; // ends in "/"
    QString m_library;    // the program folder's "Lumets/"
    QString m_tempDir;    // ends in "/"
    QString m_dataDir;    // the user's data folder, ends in "/"; made on first need
    FakeRegistryStorage m_storage;
    FakeDesktopAppearance m_appearance;
    FakeMessageBox m_messages;
    FakeProgramLauncher m_launcher;
    FakeWindowHints m_hints;
    FakeTrayPresence m_tray;
    FakeTempFolder m_temp;
    FakeLibraryLoader m_libraries;
    FakeClock m_clock;
    FakeFileOpenDialog m_openDialog;
    FakeShell m_shell;
    FakePower m_power;
    FakeStageDesktop m_desktop;
    FakeStageView* m_view = nullptr; // the last view made, owned by its form
};
