#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

namespace desk {

// Tells when the keyboard's lock keys change, in this program or in any other: the X server's
// keyboard extension reports every change of its indicators on the toolkit's connection, so
// nothing polls and an idle program is not woken.
class LockKeyWatcher : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit LockKeyWatcher(QObject* parent = nullptr);
    ~LockKeyWatcher() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void changed();

private:
    // The first event code of the keyboard extension; -1 without the extension.
    int m_keyboardEventBase = -1;
};

} // namespace desk
