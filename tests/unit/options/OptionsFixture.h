// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "../sound/FakeSound.h"
#include "OptionsControls.h"
#include "OptionsSteps.h"
#include "lumet/options/OptionsForm.h"
#include "lumet/options/PasswordForm.h"
#include "lumet/tasks/TaskForm.h"
#include "platform/fake/FakeFileOpenDialog.h"
#include "platform/fake/FakeFolderBrowser.h"
#include "platform/fake/FakeLibraryLoader.h"
#include "platform/fake/FakeMessageBox.h"
#include "platform/fake/FakeMountTable.h"
#include "platform/fake/FakeShell.h"
#include "platform/x11/FileRegistryStorage.h"
#include "platform/x11/XdgAutostart.h"
#include "shared/SettingsKeys.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// The options dialog on a real settings file, a real autostart entry and
// real list files in a throwaway folder; the desktop's dialogs, the shell and
// the sound library are stand-ins.
class OptionsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // A step run in a process of its own works on its parent's files.
        const QDir root(qEnvironmentVariable("LUMET_STEP_ROOT", m_dir.path()));
        programDir = root.filePath(QStringLiteral("app")) + QLatin1Char('/');
        dataDir = root.filePath(QStringLiteral("data/Lumet")) + QLatin1Char('/');
        settingsPath = root.filePath(QStringLiteral("config/Orvane/registry.reg"));
        autostartPath = root.filePath(QStringLiteral("config/autostart/lumet.desktop"));
        executable = programDir + QStringLiteral("lumet");
        ASSERT_TRUE(QDir().mkpath(programDir + QStringLiteral("Lumets")));
        ASSERT_TRUE(QDir().mkpath(dataDir));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(settingsPath).path()));
        storage = std::make_unique<FileRegistryStorage>(settingsPath);
        autostart = std::make_unique<XdgAutostart>(autostartPath);
        fakesound::installSoundLibrary(libraries);
        fakesound::log().clear();
    }

    lumet::OptionsFormServices services()
    {
        lumet::OptionsFormServices s;
        s.registry = RegistryBackends{storage.get(), autostart.get(), nullptr};
        s.messages = &messages;
        s.openDialog = &openDialog;
        s.folderBrowser = &folderBrowser;
        s.shell = &shell;
        s.mounts = &mounts;
        s.libraries = &libraries;
        s.programDir = programDir;
        s.dataDir = dataDir;
        s.executablePath = executable;
        return s;
    }

    // The dialog as the entry point creates it, hidden, with its password
    // dialog and task wizard.
    std::unique_ptr<lumet::TOptionsForm> makeForm()
    {
        auto form = std::make_unique<lumet::TOptionsForm>(services());
        passwordForm = std::make_unique<lumet::TPasswordForm>();
        form->setPasswordForm(passwordForm.get());
        lumet::TaskFormServices wizard;
        wizard.openDialog = &openDialog;
        wizard.ringNames = [] { return fakesound::ringNames(); };
        taskForm = std::make_unique<lumet::TTaskForm>(std::move(wizard));
        form->setTaskForm(taskForm.get());
        return form;
    }

    // Makes the dialog and shows it, which fills every page.
    std::unique_ptr<lumet::TOptionsForm> open()
    {
        auto form = makeForm();
        form->show();
        return form;
    }

    static QByteArray settingsFile(const QByteArray& values)
    {
        return "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet]\r\n" + values +
               "\r\n";
    }
    void writeSettings(const QByteArray& values) { writeFile(settingsPath, settingsFile(values)); }
    QByteArray settingsBytes() const { return readFile(settingsPath); }

    QString movieListPath() const { return dataDir + QStringLiteral("ScreenSaver.lit"); }
    QString taskFilePath() const { return dataDir + QStringLiteral("Tasks.lit"); }

    static void writeFile(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(content);
    }
    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Shows a page as a click on its tab would.
    static void showPage(lumet::TOptionsForm& form, QWidget* page)
    {
        OptionsControls(form).PageControl1->setCurrentWidget(page);
    }

    QTemporaryDir m_dir;
    QString programDir;
    QString dataDir;
    QString settingsPath;
    QString autostartPath;
    QString executable;
    std::unique_ptr<FileRegistryStorage> storage;
    std::unique_ptr<XdgAutostart> autostart;
    FakeMessageBox messages;
    FakeFileOpenDialog openDialog;
    FakeFolderBrowser folderBrowser;
    FakeShell shell;
    FakeMountTable mounts;
    FakeLibraryLoader libraries;
    std::unique_ptr<lumet::TPasswordForm> passwordForm;
    std::unique_ptr<lumet::TTaskForm> taskForm;
};
