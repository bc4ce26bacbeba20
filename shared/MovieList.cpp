// SPDX-License-Identifier: GPL-3.0-or-later
#include "MovieList.h"

#include "platform/FolderBrowser.h"
#include "platform/Shell.h"
#include "shared/FolderScan.h"
#include "shared/TextListFile.h"

#include <QHash>
#include <QSet>

#include <map>
#include <vector>

// Keeps two parallel lists, paths and their file names, with one selected index; each change edits
// both lists at the same position. Load takes the lines in file order, so the list need not be
// sorted. AddFile places one entry by name, while AddFolderPath has a tree scan hand its finds to
// addScannedPaths, which merges them as a batch. After each operation the index is -1 or a valid
// position, which Remove, OpenSelected and SelectedPath rely on.
MovieList::MovieList(IFolderBrowser& folderBrowser, IShell& shell, IMountTable& mounts)
    : m_folderBrowser(folderBrowser), m_shell(shell), m_mounts(mounts), m_nameOrder(QLocale())
{
    // Letter case counts here, unlike in FlatScanOrder, so the two orders can place the same names
    // differently.
    m_nameOrder.setCaseSensitivity(Qt::CaseSensitive);
}

QString MovieList::folderBrowserTitle()
{
    return QStringLiteral("Please select flash folder ...");
}

QString MovieList::nameOfPath(const QString& path)
{
    // Without a "/" lastIndexOf gives -1, so the slice starts at 0 and the whole text is the name.
    return path.sliced(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool MovieList::isMovieFile(const QString& path)
{
    return nameOfPath(path).endsWith(QLatin1String(".swf"), Qt::CaseInsensitive);
}

bool MovieList::fitsOnOneLine(const QString& path)
{
    return !path.contains(QLatin1Char('\n')) && !path.contains(QLatin1Char('\r'));
}

void MovieList::Load(const QString& path, const QString& currentMovie)
{
    // Comes before the read, so that a LoadTextList that throws leaves an empty list and not the
    // previous one.
    Clear();
    const QStringList lines = LoadTextList(path);
    m_paths = lines;
    m_names.reserve(lines.size());
    for (const QString& line : lines)
        m_names.append(nameOfPath(line));
    if (m_paths.isEmpty())
        return;
    // An empty current movie means none was chosen, not the first empty line.
    const int current = currentMovie.isEmpty() ? -1 : IndexOfPath(currentMovie);
    m_selected = current >= 0 ? current : 0;
}

void MovieList::Save(const QString& path) const
{
    SaveTextList(path, m_paths);
}

int MovieList::IndexOfPath(const QString& path) const
{
    return static_cast<int>(m_paths.indexOf(path));
}

int MovieList::InsertPositionOf(const QString& name) const
{
    // A linear search, because a loaded list may be unsorted. The strict comparison puts a new
    // entry behind equal names: in a.swf, c.swf, b.swf the name b.swf gets position 1, ahead of
    // c.swf.
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        if (m_nameOrder.compare(m_names.at(i), name) > 0)
            return static_cast<int>(i);
    }
    return -1;
}

void MovieList::insertAt(int position, const QString& path, const QString& name)
{
    m_paths.insert(position, path);
    m_names.insert(position, name);
}

void MovieList::AddFile(const QString& path)
{
    if (!isMovieFile(path) || !fitsOnOneLine(path))
        return;
    const int existing = IndexOfPath(path);
    if (existing >= 0) {
        m_selected = existing;
        return;
    }
    const QString name = nameOfPath(path);
    const int position = InsertPositionOf(name);
    if (position < 0) {
        insertAt(count(), path, name);
        m_selected = count() - 1;
    } else {
        insertAt(position, path, name);
        m_selected = position;
    }
}

void MovieList::AddFolder(QWidget* owner)
{
    const QString folder = m_folderBrowser.browseFolder(owner, folderBrowserTitle());
    if (folder.isEmpty())
        return;
    AddFolderPath(folder);
}

void MovieList::AddFolderPath(const QString& folder)
{
    if (folder.isEmpty())
        return;
    ScanFolderTree(folder, *this, m_mounts);
    if (m_selected < 0 && !m_paths.isEmpty())
        m_selected = 0;
}

void MovieList::addScannedPaths(const QStringList& paths)
{
    // Inserting one by one at "the first entry whose name sorts after it" is
    // quadratic for a large tree. The same result comes from blocks: every
    // entry that sorts strictly after all entries before it heads a block, the
    // heads increase along the list, and a new name joins the end of the block
    // whose head compares equal to it, or else heads a new block of its own at
    // its place among the heads. That holds for unsorted lists too.
    struct HeadLess
    {
        const QCollator* order;
        bool operator()(const QString& a, const QString& b) const
        {
            return order->compare(a, b) < 0;
        }
    };
    using Blocks = std::map<QString, std::vector<qsizetype>, HeadLess>;

    // Starts with the listed paths and grows with each accepted one, so repeats within the batch
    // are dropped as well.
    QSet<QString> known(m_paths.cbegin(), m_paths.cend());
    QStringList newPaths;
    for (const QString& path : paths) {
        if (!fitsOnOneLine(path) || known.contains(path))
            continue;
        known.insert(path);
        newPaths.append(path);
    }
    if (newPaths.isEmpty())
        return;

    const qsizetype oldCount = m_paths.size();
    QStringList allPaths = m_paths;
    QStringList allNames = m_names;
    allPaths.reserve(oldCount + newPaths.size());
    allNames.reserve(oldCount + newPaths.size());

    Blocks blocks(HeadLess{&m_nameOrder});
    Blocks::iterator last = blocks.end();
    // Example: the names b, a, c give the blocks b (entries 0 and 1) and c (entry 2). A new a
    // heads its own block before b, which is where InsertPositionOf would put it.
    for (qsizetype i = 0; i < oldCount; ++i) {
        const QString& name = m_names.at(i);
        if (last == blocks.end() || m_nameOrder.compare(name, last->first) > 0)
            last = blocks.emplace_hint(blocks.end(), name, std::vector<qsizetype>{});
        last->second.push_back(i);
    }
    for (const QString& path : std::as_const(newPaths)) {
        const qsizetype index = allPaths.size();
        allPaths.append(path);
        allNames.append(nameOfPath(path));
        // Finds the block whose head compares equal or starts one; indexes are added in offer
        // order, so equal new names keep that order.
        auto block = blocks.try_emplace(allNames.constLast()).first;
        block->second.push_back(index);
    }

    QStringList orderedPaths;
    QStringList orderedNames;
    orderedPaths.reserve(allPaths.size());
    orderedNames.reserve(allPaths.size());
    // Stays -1 when nothing was selected, since no index equals -1; otherwise it follows the entry
    // to its new position.
    int selected = -1;
    for (const auto& [head, members] : blocks) {
        for (const qsizetype index : members) {
            if (index == m_selected)
                selected = static_cast<int>(orderedPaths.size());
            orderedPaths.append(allPaths.at(index));
            orderedNames.append(allNames.at(index));
        }
    }
    m_paths = std::move(orderedPaths);
    m_names = std::move(orderedNames);
    m_selected = selected;
}

void MovieList::Remove()
{
    if (m_selected < 0)
        return;
    m_paths.removeAt(m_selected);
    m_names.removeAt(m_selected);
    // The successor has moved into the freed position, so the index changes just when the last
    // entry went: removing index 2 of three entries selects 1.
    if (m_selected >= count())
        m_selected = count() - 1; // -1 when the list became empty
}

void MovieList::Clear()
{
    m_paths.clear();
    m_names.clear();
    m_selected = -1;
}

void MovieList::OpenSelected()
{
    if (m_selected < 0)
        return;
    // As a document: a list line must never start a program.
    m_shell.openDocument(m_paths.at(m_selected));
}

QString MovieList::SelectedPath() const
{
    return m_selected >= 0 ? m_paths.at(m_selected) : QString();
}

void MovieList::select(int index)
{
    m_selected = index >= 0 && index < count() ? index : -1;
}
