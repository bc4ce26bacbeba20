// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderScan.h"

#include "platform/MountTable.h"
#include "shared/MovieList.h"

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

// Whether `path` is `folder` or lies below it; both are canonical.
bool isAtOrBelow(const QString& path, const QString& folder)
{
    if (folder == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == folder ||
           (path.startsWith(folder) && path.at(folder.size()) == QLatin1Char('/'));
}

struct Entry
{
    QString path;     // as the scan reached it
    QString realPath; // canonical; empty for a link that is resolved later
};

struct FolderListing
{
    std::vector<Entry> subfolders;
    std::vector<Entry> movies;
    std::size_t nextSubfolder = 0;
};

// A depth-first scan of one tree: the movies of each subfolder (in directory
// order) are offered before those of its parent.
class TreeScan
{
public:
    TreeScan(const QString& root, const QStringList& pseudoFolders) : m_root(root)
    {
        for (const QString& folder : pseudoFolders)
            if (folder != QLatin1String("/"))
                m_pseudo.insert(folder);
        m_rootReal = QFileInfo(root).canonicalFilePath();
    }

    QStringList run()
    {
        if (m_rootReal.isEmpty() || isPseudo(m_rootReal))
            return {};
        enter({m_root, m_rootReal});
        drain();
        // Folders and movies inside the tree that were seen only through a
        // link (their real path lies behind a folder that cannot be listed):
        // still scanned, but by their real place in the tree.
        for (const QString& real : std::as_const(m_linkedFolders)) {
            if (!m_visited.contains(real) && !isPseudo(real)) {
                enter({inTree(real), real});
                drain();
            }
        }
        for (const QString& real : std::as_const(m_linkedMovies))
            if (!isPseudo(real))
                offer({inTree(real), real});
        return m_found;
    }

private:
    bool isPseudo(const QString& real) const
    {
        for (const QString& folder : m_pseudo)
            if (isAtOrBelow(real, folder))
                return true;
        return false;
    }

    bool insideTree(const QString& real) const { return isAtOrBelow(real, m_rootReal); }

    // `real`, a path inside the tree, spelled from the root as it was given.
    QString inTree(const QString& real) const
    {
        QString relative = real.mid(m_rootReal.size());
        while (relative.startsWith(QLatin1Char('/')))
            relative.remove(0, 1);
        return relative.isEmpty() ? m_root : joinPath(m_root, relative);
    }

    void enter(const Entry& folder)
    {
        if (m_visited.contains(folder.realPath))
            return;
        m_visited.insert(folder.realPath);
        m_stack.push_back(list(folder));
    }

    void drain()
    {
        while (!m_stack.empty()) {
            FolderListing& top = m_stack.back();
            if (top.nextSubfolder < top.subfolders.size()) {
                const Entry next = top.subfolders.at(top.nextSubfolder++);
                enter(next); // may reallocate the stack: `top` is not used after
                continue;
            }
            for (const Entry& movie : top.movies)
                offer(movie);
            m_stack.pop_back();
        }
    }

    void offer(const Entry& movie)
    {
        if (m_offered.contains(movie.realPath))
            return;
        m_offered.insert(movie.realPath);
        m_found.append(movie.path);
    }

    FolderListing list(const Entry& folder)
    {
        FolderListing listing;
        QDirIterator it(folder.path,
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            const QString name = info.fileName();
            const bool movie = !info.isDir() && info.isFile() && MovieList::isMovieFile(name);
            if (!info.isDir() && !movie)
                continue;
            const QString path = joinPath(folder.path, name);
            if (!info.isSymLink()) {
                // The real path of a plain entry of a known folder comes
                // without asking the file system, once per entry.
                const QString real = joinPath(folder.realPath, name);
                if (movie)
                    listing.movies.push_back({path, real});
                else if (!m_pseudo.contains(real))
                    listing.subfolders.push_back({path, real});
                continue;
            }
            const QString real = info.canonicalFilePath();
            if (real.isEmpty())
                continue;
            if (insideTree(real)) {
                // Reached through its real path too, which is the one kept.
                if (!movie)
                    m_linkedFolders.append(real);
                else if (MovieList::isMovieFile(real))
                    m_linkedMovies.append(real);
                else
                    listing.movies.push_back({path, real}); // its only name as a movie
                continue;
            }
            if (movie)
                listing.movies.push_back({path, real});
            else if (!isPseudo(real))
                listing.subfolders.push_back({path, real});
        }
        return listing;
    }

    QString m_root;
    QString m_rootReal;
    QSet<QString> m_pseudo;
    // Each real folder is entered once, so link loops end and a folder linked
    // from several places is not listed again under another path.
    QSet<QString> m_visited;
    QSet<QString> m_offered;
    QStringList m_linkedFolders;
    QStringList m_linkedMovies;
    std::vector<FolderListing> m_stack;
    QStringList m_found;
};

} // namespace

QCollator FlatScanOrder()
{
    QCollator order{QLocale()};
    order.setCaseSensitivity(Qt::CaseInsensitive);
    return order;
}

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
    const QCollator order = FlatScanOrder();
    std::stable_sort(result.begin(), result.end(), [&order](const QString& a, const QString& b) {
        return order.compare(a, b) < 0;
    });
    return result;
}

void ScanFolderTree(const QString& folder, MovieList& list, IMountTable& mounts)
{
    if (folder.isEmpty())
        return;
    list.addScannedPaths(TreeScan(folder, mounts.pseudoFileSystemFolders()).run());
}
