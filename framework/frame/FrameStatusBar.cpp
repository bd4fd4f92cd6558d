#include "framework/frame/FrameStatusBar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

namespace desk {

namespace {
const int lockPollMs = 250;   // lock keys can change in other programs too
}

FrameStatusBar::FrameStatusBar(QWidget* parent)
    : QStatusBar(parent)
    , m_messagePane(new QLabel(this))
    , m_idleText(tr("Ready"))
    , m_lockTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("statusBar"));
    m_messagePane->setObjectName(QStringLiteral("messagePane"));
    addWidget(m_messagePane, 1);
    m_messagePane->setText(m_idleText);
    connect(this, &QStatusBar::messageChanged, this, [this](const QString& message) {
        m_messagePane->setText(message.isEmpty() ? m_idleText : message);
    });
    connect(m_lockTimer, &QTimer::timeout, this, &FrameStatusBar::refreshLockKeys);
    qApp->installEventFilter(this);
}

void FrameStatusBar::setIdleText(const QString& text)
{
    m_idleText = text;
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
    refreshLockKeys();
    if (lockKeys)
        m_lockTimer->start(lockPollMs);
    else
        m_lockTimer->stop();
}

void FrameStatusBar::setIndicatorOn(int id, bool on) { showIndicator(id, on); }

void FrameStatusBar::showIndicator(int id, bool on)
{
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

bool FrameStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    // A lock key pressed in this program shows at once, without waiting for the poll.
    if (event->type() == QEvent::KeyRelease && !m_panes.isEmpty()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_ScrollLock)
            QTimer::singleShot(0, this, &FrameStatusBar::refreshLockKeys);
    }
    return QStatusBar::eventFilter(watched, event);
}

} // namespace desk
