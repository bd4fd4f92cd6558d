/*
 * Keeps a most-recent-first list of file paths, capped at m_size. It builds menu labels for them
 * and loads and saves them in the profile's "Recent File List" section.
 */
#include "framework/core/RecentFileList.h"

#include "framework/core/Profile.h"

namespace desk {

namespace {
const QString Section = QStringLiteral("Recent File List");
QString entryName(int index)
{
    // Entries are numbered from one: index 0 is stored as File1.
    return QStringLiteral("File%1").arg(index + 1);
}
} // namespace

RecentFileList::RecentFileList(int size) : m_size(size) {}

void RecentFileList::add(const QString& path)
{
    if (path.isEmpty() || m_size <= 0)
        return;
    // Re-adding a path moves it to the front instead of duplicating it, and the oldest entries
    // drop off past the cap.
    m_files.removeAll(path);
    m_files.prepend(path);
    while (m_files.size() > m_size)
        m_files.removeLast();
}

void RecentFileList::remove(const QString& path)
{
    m_files.removeAll(path);
}

QString RecentFileList::menuText(int index) const
{
    QString path = m_files.value(index);
    // Ampersands are doubled, so an & in a path shows as text rather than as a mnemonic.
    path.replace(QLatin1Char('&'), QLatin1String("&&"));
    // Only the first nine items get a digit mnemonic: index 0 gives "&1 path" and index 9 gives
    // "10 path". An index past the end gives just the number and a space.
    const QString number = index < 9 ? QStringLiteral("&%1").arg(index + 1)
                                     : QString::number(index + 1);
    return number + QLatin1Char(' ') + path;
}

void RecentFileList::load(const Profile& profile)
{
    m_files.clear();
    for (int i = 0; i < m_size; ++i) {
        const QString path = profile.getString(Section, entryName(i));
        // Empty and duplicate entries are skipped, so gaps in the profile close up.
        if (!path.isEmpty() && !m_files.contains(path))
            m_files.append(path);
    }
}

void RecentFileList::save(Profile& profile) const
{
    for (int i = 0; i < m_size; ++i) {
        // Slots past the list, up to the cap, are removed so that stale entries from a longer list
        // do not come back on load.
        if (i < m_files.size())
            profile.writeString(Section, entryName(i), m_files[i]);
        else
            profile.removeEntry(Section, entryName(i));
    }
    // The sync also flushes the removals, which are not written through on their own.
    profile.sync();
}

} // namespace desk
