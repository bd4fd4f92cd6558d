/*
 * A QListWidget set up from Options at construction. Notifications are wired only when asked for,
 * and resizeEvent cuts the height to whole lines when integral height is on.
 */
#include "framework/widgets/ListBox.h"

#include <QResizeEvent>

namespace desk {

ListBox::ListBox(const Options& options, QWidget* parent)
    : QListWidget(parent)
    , m_options(options)
{
    setSortingEnabled(options.sort);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(options.horizontalScroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(options.verticalScroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    if (options.notify) {
        connect(this, &QListWidget::currentRowChanged, this, &ListBox::selectionChanged);
        connect(this, &QListWidget::itemDoubleClicked, this,
                [this](QListWidgetItem* item) { emit lineActivated(row(item)); });
    }
}

int ListBox::addString(const QString& text)
{
    auto* item = new QListWidgetItem(text);
    addItem(item);
    // Asked after adding, so with sorting on this is the sorted position, not the end.
    return row(item);
}

QString ListBox::lineAt(int index) const
{
    const QListWidgetItem* line = item(index);
    // An index out of range gives an empty string.
    return line ? line->text() : QString();
}

QStringList ListBox::lines() const
{
    QStringList result;
    for (int i = 0; i < count(); ++i)
        result << item(i)->text();
    return result;
}

void ListBox::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    if (!m_options.integralHeight || count() == 0)
        return;
    // Cut the height to whole lines, as a list with integral height does.
    const int line = sizeHintForRow(0);
    const int frame = 2 * frameWidth();
    // The resize to the cut height comes back here, finds whole equal to the height and stops.
    // With 16-pixel lines and no frame, 100 becomes 96; below one line whole is 0 and the height
    // stays.
    const int whole = ((event->size().height() - frame) / line) * line + frame;
    if (whole != event->size().height() && whole > 0)
        resize(event->size().width(), whole);
}

} // namespace desk
