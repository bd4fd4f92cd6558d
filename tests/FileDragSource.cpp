// A file manager's drag in miniature, for tests: a 60-pixel square window in the screen's
// bottom-right corner that starts a drag of the files named on its command line (as file
// addresses, the way file managers offer them) once the pointer moves with the left button
// held on it. The drag runs through the X server's drag-and-drop protocol, like any drag
// between two programs. An argument with a scheme ("https://...") goes as that address.
//   file-drag-source FILE...
// It prints "ready" once it shows, then the drop's outcome ("copied" or "refused"), and stays
// until it is ended: the program the files were dropped on fetches them from it after the drop.

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

class FileDragSource : public QWidget {
public:
    explicit FileDragSource(QList<QUrl> files) : m_files(std::move(files))
    {
        setWindowTitle(QStringLiteral("File drag source"));
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        setGeometry(screen.right() - Side, screen.bottom() - Side, Side, Side);
        setAutoFillBackground(true);
        setPalette(QPalette(Qt::darkCyan));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QWidget::paintEvent(event);
        if (!m_shown)
            say("ready");
        m_shown = true;
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton) || m_dragged)
            return;
        m_dragged = true;
        auto* data = new QMimeData;
        data->setUrls(m_files);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        say(action == Qt::IgnoreAction ? "refused" : "copied");
    }

private:
    static constexpr int Side = 60;
    QList<QUrl> m_files;
    bool m_shown = false;
    bool m_dragged = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QList<QUrl> files;
    for (const QString& argument : QApplication::arguments().mid(1))
        files.append(argument.contains(QLatin1String("://")) ? QUrl(argument) : QUrl::fromLocalFile(argument));
    FileDragSource source(files);
    source.show();
    return QApplication::exec();
}
