// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCollator>
#include <QString>
#include <QStringList>

class IFolderBrowser;
class IMountTable;
class IShell;
class QWidget;

// The movie-list editor model shared by both settings dialogs: the paths of
// "ScreenSaver.lit", their file names (what the list box shows) and one
// selected entry. Paths and names always have the same length and order.
class MovieList
{
public:
    // `mounts` tells the folder scans which folders hold no files to list.
    MovieList(IFolderBrowser& folderBrowser, IShell& shell, IMountTable& mounts);

    // Replaces the list with the lines of `path` and selects the entry equal to
    // `currentMovie`, else the first one. Throws EFOpenError when the file
    // cannot be read; the list is then empty with nothing selected.
    void Load(const QString& path, const QString& currentMovie);
    // Writes the paths to `path`. Throws EFCreateError; the old file is kept.
    void Save(const QString& path) const;

    // The first entry whose path is exactly `path`, or -1.
    int IndexOfPath(const QString& path) const;
    // The first entry whose name sorts after `name` (locale order, case
    // sensitive), or -1 when there is none.
    int InsertPositionOf(const QString& name) const;

    // Adds a chosen movie file: ignored unless it ends in ".swf" (any case);
    // an already listed path is selected instead of added again; otherwise the
    // new entry goes to its name position and is selected.
    void AddFile(const QString& path);
    // Asks the folder browser for a folder (owned by `owner`) and adds its
    // movie tree with AddFolderPath. A cancelled browser changes nothing.
    void AddFolder(QWidget* owner);
    // Adds every movie of `folder` and its subfolders, each at its name
    // position, without selecting them; selects the first entry when nothing
    // was selected and the list is not empty.
    void AddFolderPath(const QString& folder);
    // Removes the selected entry and selects its successor, else the new last
    // entry, else nothing.
    void Remove();
    void Clear();
    // Opens the selected movie with the desktop's viewer for its type.
    void OpenSelected();
    // The selected entry's path, or the empty text.
    QString SelectedPath() const;

    // Adds `paths` in the order given, as a tree scan offers them: paths
    // already listed (or repeated) are skipped, each new one lands at its
    // name position, and the selected entry stays selected.
    void addScannedPaths(const QStringList& paths);

    const QStringList& paths() const { return m_paths; }
    const QStringList& names() const { return m_names; }
    int count() const { return static_cast<int>(m_paths.size()); }
    // -1 when nothing is selected.
    int selectedIndex() const { return m_selected; }
    // Selects `index`; an index outside the list selects nothing.
    void select(int index);

    // The text after the last "/".
    static QString nameOfPath(const QString& path);
    // Whether `path` has the movie extension ".swf", in any letter case.
    static bool isMovieFile(const QString& path);
    // Whether `path` can be stored as one line of the list file: a file name
    // with a line break would come back as two entries.
    static bool fitsOnOneLine(const QString& path);

    // The title of the folder browser.
    static QString folderBrowserTitle();

private:
    void insertAt(int position, const QString& path, const QString& name);

    IFolderBrowser& m_folderBrowser;
    IShell& m_shell;
    IMountTable& m_mounts;
    QCollator m_nameOrder;
    QStringList m_paths;
    QStringList m_names;
    int m_selected = -1;
};
