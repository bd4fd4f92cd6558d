#pragma once

#include "framework/frame/LockKeyState.h"

#include <QList>
#include <QMap>
#include <QStatusBar>

class QLabel;

namespace desk {

class LockKeyWatcher;

// The frame's status bar: a message pane that shows command prompts and an idle
// text ("Ready") when there is none, followed by indicator panes. The lock-key
// indicators show their text while the key's lock is on.
class FrameStatusBar : public QStatusBar {
    Q_OBJECT
public:
    // Indicator ids with a fixed meaning; 0 is the message pane.
    enum : int {
        MessagePane = 0,
        CapsLockIndicator = 59137,
        NumLockIndicator = 59138,
        ScrollLockIndicator = 59139,
    };
    struct Indicator {
        int id;
        QString text;
    };

    explicit FrameStatusBar(QWidget* parent = nullptr);

    void setIdleText(const QString& text);
    QString idleText() const { return m_idleText; }
    // The text the message pane shows now: a prompt, or the idle text.
    QString messageText() const;
    void showPrompt(const QString& prompt);
    void clearPrompt();

    void setIndicators(const QList<Indicator>& indicators);
    QLabel* indicatorPane(int id) const { return m_panes.value(id); }
    // Shows or blanks an indicator that is not a lock key.
    void setIndicatorOn(int id, bool on);
    // Reads the lock keys again at once (the bar also follows their changes by itself).
    void refreshLockKeys();

private:
    void showIndicator(int id, bool on);

    QLabel* m_messagePane;
    QString m_idleText;
    QMap<int, QLabel*> m_panes;
    QMap<int, QString> m_texts;
    LockKeyState m_locks;
    LockKeyWatcher* m_lockWatcher = nullptr;
};

} // namespace desk
