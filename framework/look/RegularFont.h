#pragma once

#include <QFont>
#include <QObject>

namespace desk {

// The framework's regular font for lists and panes, and the notification that the
// system's settings (fonts, colours, theme) changed so that windows set it again.
class RegularFont : public QObject {
    Q_OBJECT
public:
    static RegularFont& instance();

    // The system's general font as it is now.
    static QFont font();

signals:
    void settingsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RegularFont();
    bool m_pending = false;
};

} // namespace desk
