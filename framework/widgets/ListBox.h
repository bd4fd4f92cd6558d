#pragma once

#include <QListWidget>

namespace desk {

// A plain list of text lines. Options mirror what a caller can ask of a list box:
// sorted or in insertion order, selection notifications on or off, heights cut to
// whole lines or not, scroll bars as needed.
class ListBox : public QListWidget {
    Q_OBJECT
public:
    struct Options {
        bool sort = false;
        bool notify = false;
        bool integralHeight = false;
        bool horizontalScroll = true;
        bool verticalScroll = true;
    };

    explicit ListBox(const Options& options, QWidget* parent = nullptr);

    // Adds a line and returns its index.
    int addString(const QString& text);
    QString lineAt(int index) const;
    QStringList lines() const;
    const Options& options() const { return m_options; }

signals:
    // Only when the list notifies: the current line changed or was double-clicked.
    void selectionChanged(int index);
    void lineActivated(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Options m_options;
};

} // namespace desk
