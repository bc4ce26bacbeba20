// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderScan.h"

#include "shared/MovieList.h"

#include <QCollator>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

// Joins without doubling the separator, so that the root "/" gives "/name".
QString joinPath(const QString& folder, const QString& name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

struct Subfolder
{
    QString path;
    // Its real path when known without asking the file system: a folder that
    // is not a symlink, inside a folder whose real path is known.
    QString realPath;
};

struct FolderListing
{
    std::vector<Subfolder> subfolders;
    QStringList movies;
    std::size_t nextSubfolder = 0;
};

FolderListing listFolder(const QString& path, const QString& realPath)
{
    FolderListing listing;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = info.fileName();
        if (info.isDir()) {
            listing.subfolders.push_back(
                {joinPath(path, name), info.isSymLink() ? QString() : joinPath(realPath, name)});
        } else if (info.isFile() && MovieList::isMovieFile(name)) {
            listing.movies.append(joinPath(path, name));
        }
    }
    return listing;
}

// Movie paths of the tree in the order a depth-first scan offers them: the
// movies of each subfolder (in directory order) before those of its parent.
QStringList scanTreeOrder(const QString& root)
{
    QStringList found;
    // Each real folder is entered once, so symlink loops end and a folder
    // linked from several places is not listed again under another path.
    QSet<QString> visited;
    std::vector<FolderListing> stack;

    auto enter = [&](const Subfolder& folder) {
        // Resolving every folder would cost a system call per path component.
        const QString real = folder.realPath.isEmpty() ? QFileInfo(folder.path).canonicalFilePath()
                                                       : folder.realPath;
        if (real.isEmpty() || visited.contains(real))
            return;
        visited.insert(real);
        stack.push_back(listFolder(folder.path, real));
    };

    enter({root, QString()});
    while (!stack.empty()) {
        FolderListing& top = stack.back();
        if (top.nextSubfolder < top.subfolders.size()) {
            const Subfolder next = top.subfolders.at(top.nextSubfolder++);
            enter(next); // may reallocate the stack: `top` is not used after
            continue;
        }
        found += top.movies;
        stack.pop_back();
    }
    return found;
}

} // namespace

QStringList ScanFolderFlat(const QString& folder, bool fullPaths)
{
    QStringList result;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return result;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = info.fileName();
        if (!info.isFile() || !MovieList::isMovieFile(name))
            continue;
        const QString entry = fullPaths ? joinPath(folder, name) : name;
        if (MovieList::fitsOnOneLine(entry))
            result.append(entry);
    }
    QCollator order{QLocale()};
    order.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(result.begin(), result.end(), [&order](const QString& a, const QString& b) {
        return order.compare(a, b) < 0;
    });
    return result;
}

void ScanFolderTree(const QString& folder, MovieList& list)
{
    if (folder.isEmpty())
        return;
    list.addScannedPaths(scanTreeOrder(folder));
}
