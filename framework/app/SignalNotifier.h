#pragma once

#include <QObject>

#include <initializer_list>
#include <vector>

class QSocketNotifier;

namespace desk {

// Turns POSIX signals into a Qt signal on the thread that made the notifier, so that what a
// signal asks for (ending the program, say) runs from the event loop: the handler only writes
// the signal's number into a pipe. One notifier at a time; destroyed, it gives the signals
// their default action back.
class SignalNotifier : public QObject {
    Q_OBJECT
public:
    explicit SignalNotifier(std::initializer_list<int> signalNumbers, QObject* parent = nullptr);
    ~SignalNotifier() override;

signals:
    void received(int signalNumber);

private:
    void readPipe();

    std::vector<int> m_signals;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace desk
