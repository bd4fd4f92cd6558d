#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QSettings;

namespace desk {

// The per-user profile: an INI file $XDG_CONFIG_HOME/<registry key>/<application name>.conf.
// A value that cannot be read yields the default; a write that fails is ignored (and
// reported as false).
class Profile {
public:
    Profile(const QString& registryKey, const QString& applicationName);
    ~Profile();

    QString filePath() const;

    int getInt(const QString& section, const QString& entry, int defaultValue) const;
    bool writeInt(const QString& section, const QString& entry, int value);
    QString getString(const QString& section, const QString& entry,
                      const QString& defaultValue = QString()) const;
    bool writeString(const QString& section, const QString& entry, const QString& value);
    QByteArray getBinary(const QString& section, const QString& entry) const;
    bool writeBinary(const QString& section, const QString& entry, const QByteArray& value);
    void removeEntry(const QString& section, const QString& entry);
    bool sync();

    QSettings& settings() const { return *m_settings; }

private:
    bool finishWrite();

    std::unique_ptr<QSettings> m_settings;
};

} // namespace desk
