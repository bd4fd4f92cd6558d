/*
 * Keeps a status bar whose first pane mirrors the bar's temporary message and falls back to the
 * idle text whenever that message is empty. Its indicator panes are rebuilt from scratch by
 * setIndicators. Each indicator's text is remembered so that its pane can be blanked and filled
 * again. The three lock-key panes follow the X server's lock state: it is read at once, and again
 * each time a LockKeyWatcher reports a change.
 */
#include "framework/frame/FrameStatusBar.h"

#include "framework/frame/LockKeyWatcher.h"

#include <QLabel>

namespace desk {

FrameStatusBar::FrameStatusBar(QWidget* parent)
    : QStatusBar(parent)
    , m_messagePane(new QLabel(this))
    , m_idleText(tr("Ready"))
{
    setObjectName(QStringLiteral("statusBar"));
    m_messagePane->setObjectName(QStringLiteral("messagePane"));
    addWidget(m_messagePane, 1);
    m_messagePane->setText(m_idleText);
    // Every message change lands in the pane, including the empty one from clearing, so clearing a
    // prompt brings the idle text back.
    connect(this, &QStatusBar::messageChanged, this, [this](const QString& message) {
        m_messagePane->setText(message.isEmpty() ? m_idleText : message);
    });
}

void FrameStatusBar::setIdleText(const QString& text)
{
    m_idleText = text;
    // The pane changes only while no prompt is shown; a prompt keeps its place, and the new idle
    // text appears once the prompt is cleared.
    if (currentMessage().isEmpty())
        m_messagePane->setText(text);
}

QString FrameStatusBar::messageText() const
{
    return currentMessage().isEmpty() ? m_idleText : currentMessage();
}

void FrameStatusBar::showPrompt(const QString& prompt) { showMessage(prompt); }
void FrameStatusBar::clearPrompt() { clearMessage(); }

void FrameStatusBar::setIndicators(const QList<Indicator>& indicators)
{
    qDeleteAll(m_panes);
    m_panes.clear();
    m_texts.clear();
    bool lockKeys = false;
    for (const Indicator& indicator : indicators) {
        // Id 0 is the fixed message pane, so an indicator listed with that id is skipped.
        if (indicator.id == MessagePane)
            continue;
        auto* pane = new QLabel(this);
        pane->setObjectName(QStringLiteral("indicator%1").arg(indicator.id));
        pane->setAlignment(Qt::AlignCenter);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        // Room for the text even while it is blank.
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(indicator.text) + 12);
        addPermanentWidget(pane);
        m_panes.insert(indicator.id, pane);
        m_texts.insert(indicator.id, indicator.text);
        lockKeys |= indicator.id == CapsLockIndicator || indicator.id == NumLockIndicator
                    || indicator.id == ScrollLockIndicator;
        pane->setText(indicator.text);
    }
    // Sets the lock panes from the current state straight away, since setText above shows every
    // pane's text whether or not its key is on.
    refreshLockKeys();
    // Lock keys change in other programs too: the bar follows the X server's reports.
    delete m_lockWatcher;
    // A watcher is made again only when a lock indicator is listed; otherwise none is kept.
    m_lockWatcher = nullptr;
    if (lockKeys) {
        m_lockWatcher = new LockKeyWatcher(this);
        connect(m_lockWatcher, &LockKeyWatcher::changed, this, &FrameStatusBar::refreshLockKeys);
    }
}

void FrameStatusBar::setIndicatorOn(int id, bool on) { showIndicator(id, on); }

void FrameStatusBar::showIndicator(int id, bool on)
{
    // An unknown id gives a null pane from value() and is ignored.
    if (QLabel* pane = m_panes.value(id))
        pane->setText(on ? m_texts.value(id) : QString());
}

void FrameStatusBar::refreshLockKeys()
{
    LockKeyState::query(m_locks);
    showIndicator(CapsLockIndicator, m_locks.capsLock);
    showIndicator(NumLockIndicator, m_locks.numLock);
    showIndicator(ScrollLockIndicator, m_locks.scrollLock);
}

} // namespace desk
