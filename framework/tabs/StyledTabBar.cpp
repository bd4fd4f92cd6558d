/*
 * Paints a QTabBar entirely by itself in a flat, a 3D or a slanted style, with colours from
 * LookManager or an automatic colour per index, and repaints when the look changes. After each
 * current-tab change, insertion or removal, placeCloseButton leaves a close button only on the
 * current tab when that option is on. Press and move handling lets a tab be dragged out: when the
 * pointer leaves the strip by more than a margin, the bar's own tab move is ended with a made-up
 * release and tabDraggedOut names the pressed tab, whose index tabMoved keeps up to date. Right
 * presses never select a tab; they only lead to tabContextMenuRequested.
 */
#include "framework/tabs/StyledTabBar.h"

#include "framework/look/LookManager.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionTab>
#include <QToolButton>

namespace desk {

namespace {
const int slant = 10;       // width of the slanted edge of OneNote tabs
// Pixels beyond the bar's rectangle the pointer must pass before a pressed tab counts as dragged
// out.
const int dragOutMargin = 24;
}

StyledTabBar::StyledTabBar(QWidget* parent)
    : QTabBar(parent)
{
    setDrawBase(false);
    setElideMode(Qt::ElideRight);
    setUsesScrollButtons(true);
    setExpanding(false);
    connect(this, &QTabBar::currentChanged, this, &StyledTabBar::placeCloseButton);
    connect(this, &QTabBar::tabMoved, this, &StyledTabBar::followMovedTab);
    // qOverload picks the argument-free update().
    connect(&LookManager::instance(), &LookManager::lookChanged, this, qOverload<>(&QWidget::update));
}

void StyledTabBar::setTabStyle(TabStyle style)
{
    m_style = style;
    // Style and icons change tab widths, so the geometry is recomputed; automatic colour only
    // repaints.
    updateGeometry();
    update();
}

void StyledTabBar::setShowIcons(bool on)
{
    m_showIcons = on;
    updateGeometry();
    update();
}

void StyledTabBar::setAutoColor(bool on)
{
    m_autoColor = on;
    update();
}

void StyledTabBar::setActiveTabCloseButton(bool on)
{
    m_activeTabCloseButton = on;
    placeCloseButton();
}

QColor StyledTabBar::autoColorAt(int index)
{
    static const QColor colours[] = {
        QColor("#94b6f7"), QColor("#f7ba84"), QColor("#a5d78c"), QColor("#f7e384"),
        QColor("#cea6d6"), QColor("#84cfce"), QColor("#f79eae"), QColor("#c6c3a5"),
    };
    // Colours repeat every eight tabs: index 10 uses the third entry.
    return colours[index % int(std::size(colours))];
}

QColor StyledTabBar::tabFillColor(int index) const
{
    const LookColors& c = LookManager::instance().colors();
    if (m_autoColor)
        return index == currentIndex() ? autoColorAt(index).lighter(112) : autoColorAt(index);
    return index == currentIndex() ? c.tabActive : c.tabInactive;
}

void StyledTabBar::placeCloseButton()
{
    const int current = currentIndex();
    for (int i = 0; i < count(); ++i) {
        // Buttons on tabs other than the current one are removed and deleted later; the current
        // tab gets one when it has none and the option is on.
        QWidget* button = tabButton(i, QTabBar::RightSide);
        const bool wanted = m_activeTabCloseButton && i == current;
        if (button && !wanted) {
            setTabButton(i, QTabBar::RightSide, nullptr);
            button->deleteLater();
        } else if (!button && wanted) {
            auto* close = new QToolButton(this);
            close->setObjectName(QStringLiteral("activeTabCloseButton"));
            close->setAutoRaise(true);
            close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
            close->setIconSize(QSize(10, 10));
            close->setFixedSize(16, 16);
            close->setToolTip(tr("Close"));
            // Closes the tab current at the time of the click, which is the tab carrying the
            // button.
            connect(close, &QToolButton::clicked, this, [this] {
                if (currentIndex() >= 0)
                    emit tabCloseRequested(currentIndex());
            });
            setTabButton(i, QTabBar::RightSide, close);
        }
    }
}

void StyledTabBar::tabInserted(int index)
{
    // The base class registers the tab first, so the close button can be placed on it.
    QTabBar::tabInserted(index);
    placeCloseButton();
}

void StyledTabBar::tabRemoved(int index)
{
    QTabBar::tabRemoved(index);
    placeCloseButton();
}

QSize StyledTabBar::tabSizeHint(int index) const
{
    // Measured as the current tab draws its text (bold), so that choosing a tab never cuts
    // its title short.
    QFont textFont = font();
    textFont.setBold(m_style != TabStyle::Flat);
    const QFontMetrics metrics(textFont);
    int width = metrics.horizontalAdvance(tabText(index)) + 20;
    if (m_showIcons && !tabIcon(index).isNull())
        width += iconSize().width() + 4;
    // With the option on, every tab keeps the button's room, so widths do not jump when the
    // current tab changes.
    if (tabButton(index, QTabBar::RightSide) || m_activeTabCloseButton)
        width += 20;
    if (m_style == TabStyle::OneNote)
        width += slant;
    // Text 100 wide with a 16-pixel icon gives 140, plus 20 for the close button and 10 for the
    // slant: 170, capped at 240.
    return QSize(qMin(width, 240), metrics.height() + 10);
}

QPainterPath StyledTabBar::tabShape(const QRect& r, bool bottom) const
{
    QPainterPath path;
    // base is the side touching the pages, edge the outer side; bottom tabs swap them.
    const int base = bottom ? r.top() : r.bottom();
    const int edge = bottom ? r.bottom() : r.top();
    switch (m_style) {
    case TabStyle::Flat:
        path.addRect(QRectF(r.adjusted(0, 0, -1, -1)));
        break;
    // A tab with its two outer corners cut off by 2 pixels.
    case TabStyle::ThreeD:
        path.moveTo(r.left(), base);
        path.lineTo(r.left(), edge + (bottom ? -2 : 2));
        path.lineTo(r.left() + 2, edge);
        path.lineTo(r.right() - 2, edge);
        path.lineTo(r.right(), edge + (bottom ? -2 : 2));
        path.lineTo(r.right(), base);
        break;
    case TabStyle::OneNote:
        path.moveTo(r.left(), base);
        path.lineTo(r.left() + slant, edge);
        path.lineTo(r.right() - 3, edge);
        path.lineTo(r.right(), edge + (bottom ? -3 : 3));
        path.lineTo(r.right(), base);
        break;
    }
    return path;
}

void StyledTabBar::paintTab(QPainter& painter, int index) const
{
    const LookColors& c = LookManager::instance().colors();
    const bool bottom = shape() == QTabBar::RoundedSouth || shape() == QTabBar::TriangularSouth;
    const bool current = index == currentIndex();
    QRect r = tabRect(index);
    if (!current && m_style != TabStyle::Flat)
        r.adjust(0, bottom ? 0 : 2, 0, bottom ? -2 : 0);
    const QPainterPath path = tabShape(r, bottom);

    QColor fill = tabFillColor(index);
    if (m_style == TabStyle::ThreeD && LookManager::instance().windowsXp3dTabs()) {
        QLinearGradient gradient(r.topLeft(), r.bottomLeft());
        gradient.setColorAt(0, fill.lighter(115));
        gradient.setColorAt(1, fill.darker(108));
        painter.fillPath(path, gradient);
    } else {
        painter.fillPath(path, fill);
    }
    painter.setPen(QPen(current ? c.border : c.faceDark, 1));
    painter.drawPath(path);
    if (current && m_style == TabStyle::ThreeD && LookManager::instance().windowsXp3dTabs())
        painter.fillRect(QRect(r.left() + 1, bottom ? r.bottom() - 2 : r.top(), r.width() - 2, 3),
                         QColor("#ffc83c"));

    // The slanted style keeps its text clear of the slanted left edge.
    QRect content = r.adjusted(m_style == TabStyle::OneNote ? slant + 4 : 6, 0, -4, 0);
    if (tabButton(index, QTabBar::RightSide)) {
        // Where the button stands when the tab rests: a tab being moved carries its button
        // along, and its title keeps the room beside it.
        QStyleOptionTab option;
        initStyleOption(&option, index);
        content.setRight(style()->subElementRect(QStyle::SE_TabBarTabRightButton, &option, this).left() - 2);
    }
    const QIcon icon = tabIcon(index);
    if (m_showIcons && !icon.isNull()) {
        const QSize size = iconSize();
        const QRect iconRect(content.left(), content.center().y() - size.height() / 2,
                             size.width(), size.height());
        icon.paint(&painter, iconRect);
        content.setLeft(iconRect.right() + 4);
    }
    QFont font = painter.font();
    font.setBold(current && m_style != TabStyle::Flat);
    painter.setFont(font);
    painter.setPen(isTabEnabled(index) ? c.tabText : c.faceDark);
    painter.drawText(content, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(font).elidedText(tabText(index), Qt::ElideRight, content.width()));
}

QPixmap StyledTabBar::tabPicture(int index) const
{
    const QRect r = tabRect(index);
    // Drawn at the device pixel ratio so the drag picture stays sharp; the translation puts the
    // tab's corner at the pixmap's origin.
    QPixmap picture(r.size() * devicePixelRatioF());
    picture.setDevicePixelRatio(devicePixelRatioF());
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, m_style == TabStyle::OneNote);
    painter.setFont(font());
    painter.translate(-r.topLeft());
    paintTab(painter, index);
    return picture;
}

void StyledTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, m_style == TabStyle::OneNote);
    const LookColors& c = LookManager::instance().colors();
    painter.fillRect(rect(), c.frame.lighter(108));
    // Inactive tabs first so that the active one overlaps its neighbours.
    for (int i = count() - 1; i >= 0; --i) {
        if (i != currentIndex())
            paintTab(painter, i);
    }
    if (currentIndex() >= 0)
        paintTab(painter, currentIndex());
    const bool bottom = shape() == QTabBar::RoundedSouth || shape() == QTabBar::TriangularSouth;
    painter.setPen(c.border);
    const int y = bottom ? 0 : height() - 1;
    // A border line along the side facing the pages.
    painter.drawLine(0, y, width(), y);
}

void StyledTabBar::mousePressEvent(QMouseEvent* event)
{
    // Accepting without calling the base keeps QTabBar from selecting the tab or emitting
    // tabBarClicked.
    if (event->button() != Qt::LeftButton) {
        // Neither selected nor reported as clicked; a right button's menu request follows.
        event->accept();
        return;
    }
    // -1 when the press is over empty strip, which disables dragging out.
    m_pressedIndex = tabAt(event->position().toPoint());
    m_pressPos = event->position().toPoint();
    QTabBar::mousePressEvent(event);
}

void StyledTabBar::followMovedTab(int from, int to)
{
    // The pressed tab may have been moved along the strip before it is dragged out of it.
    if (m_pressedIndex == from)
        m_pressedIndex = to;
    else if (from < m_pressedIndex && m_pressedIndex <= to)
        --m_pressedIndex;
    else if (to <= m_pressedIndex && m_pressedIndex < from)
        ++m_pressedIndex;
}

void StyledTabBar::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_detachable && m_pressedIndex >= 0 && (event->buttons() & Qt::LeftButton)
        && !rect().adjusted(-dragOutMargin, -dragOutMargin, dragOutMargin, dragOutMargin).contains(pos)) {
        const int index = m_pressedIndex;
        // Cleared first, so further moves of the same press do not report the tab again.
        m_pressedIndex = -1;
        // End the strip's own tab move before the tab leaves it.
        QMouseEvent release(QEvent::MouseButtonRelease, m_pressPos, event->globalPosition(),
                            Qt::LeftButton, Qt::NoButton, event->modifiers());
        QTabBar::mouseReleaseEvent(&release);
        // The button is still held, so the owner's QDrag can take over the press.
        emit tabDraggedOut(index);
        return;
    }
    QTabBar::mouseMoveEvent(event);
}

void StyledTabBar::contextMenuEvent(QContextMenuEvent* event)
{
    const int index = tabAt(event->pos());
    if (index < 0) {
        // Ignored outside any tab so the parent may handle the request.
        event->ignore();
        return;
    }
    emit tabContextMenuRequested(index, event->globalPos());
}

} // namespace desk
