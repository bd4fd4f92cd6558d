#pragma once

#include <QString>
#include <QStringList>

namespace desk {

class Profile;

// The most-recently-used files, most recent first, at most `size` of them. Shown in the File
// menu from command 57616 on as numbered items; kept in the profile.
class RecentFileList {
public:
    explicit RecentFileList(int size);

    int size() const { return m_size; }
    const QStringList& files() const { return m_files; }

    void add(const QString& path);
    void remove(const QString& path);
    // "&1 path" ... with any "&" of the path doubled.
    QString menuText(int index) const;

    void load(const Profile& profile);
    void save(Profile& profile) const;

private:
    int m_size;
    QStringList m_files;
};

} // namespace desk
