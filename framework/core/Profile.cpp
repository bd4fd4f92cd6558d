/*
 * Stores per-user settings in an INI file through QSettings, addressing each value by section and
 * entry. Every write goes through finishWrite, which syncs at once and reports whether it
 * succeeded. Reads fall back to the given default.
 */
#include "framework/core/Profile.h"

#include <QSettings>
#include <QStandardPaths>

namespace desk {

namespace {
QString key(const QString& section, const QString& entry)
{
    // An empty section leaves the entry at the top level: key("", "x") is "x", and key("Recent
    // File List", "File1") is "Recent File List/File1".
    return section.isEmpty() ? entry : section + QLatin1Char('/') + entry;
}
} // namespace

// The file lives under the generic config location, so registry key K and application name A give
// <config dir>/K/A.conf.
Profile::Profile(const QString& registryKey, const QString& applicationName)
    : m_settings(std::make_unique<QSettings>(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
            + registryKey + QLatin1Char('/') + applicationName + QStringLiteral(".conf"),
        QSettings::IniFormat))
{
}

Profile::~Profile() = default;

QString Profile::filePath() const
{
    return m_settings->fileName();
}

int Profile::getInt(const QString& section, const QString& entry, int defaultValue) const
{
    bool ok = false;
    // toInt reports failure for missing or non-numeric values, and both give the default.
    const int value = m_settings->value(key(section, entry)).toInt(&ok);
    return ok ? value : defaultValue;
}

bool Profile::writeInt(const QString& section, const QString& entry, int value)
{
    m_settings->setValue(key(section, entry), value);
    return finishWrite();
}

QString Profile::getString(const QString& section, const QString& entry,
                           const QString& defaultValue) const
{
    const QVariant value = m_settings->value(key(section, entry));
    // A value that cannot be turned into text gives the default.
    return value.canConvert<QString>() ? value.toString() : defaultValue;
}

bool Profile::writeString(const QString& section, const QString& entry, const QString& value)
{
    m_settings->setValue(key(section, entry), value);
    return finishWrite();
}

QByteArray Profile::getBinary(const QString& section, const QString& entry) const
{
    // A missing or unreadable value gives an empty array; there is no default parameter.
    return m_settings->value(key(section, entry)).toByteArray();
}

bool Profile::writeBinary(const QString& section, const QString& entry, const QByteArray& value)
{
    m_settings->setValue(key(section, entry), value);
    return finishWrite();
}

void Profile::removeEntry(const QString& section, const QString& entry)
{
    // Unlike a write, a removal is not synced here. RecentFileList::save calls sync afterwards to
    // flush its removals.
    m_settings->remove(key(section, entry));
}

bool Profile::sync()
{
    return finishWrite();
}

bool Profile::finishWrite()
{
    // Written through at once so that a crash loses nothing and a failure can be seen.
    m_settings->sync();
    // The status reflects the sync just done, for example AccessError when the file cannot be
    // written.
    return m_settings->status() == QSettings::NoError;
}

} // namespace desk
