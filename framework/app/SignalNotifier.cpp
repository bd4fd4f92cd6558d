/*
 * Routes chosen POSIX signals through a non-blocking pipe: the handler writes each number as one
 * byte, and a socket notifier on the read end emits received() from the event loop, with the pipe
 * and owner pid shared file-wide.
 */
#include "framework/app/SignalNotifier.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace desk {

namespace {

int s_pipe[2] = {-1, -1};
// The pid that installed the handlers; a forked child sees a different pid.
pid_t s_owner = 0;

void onSignal(int signalNumber)
{
    // A child forked without a new program inherits the handler: it ends as the signal says.
    if (getpid() != s_owner) {
        std::signal(signalNumber, SIG_DFL);
        std::raise(signalNumber);
        return;
    }
    // Kept so the interrupted code finds its errno unchanged after the write.
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = write(s_pipe[1], &number, 1);
    errno = savedErrno;
}

} // namespace

SignalNotifier::SignalNotifier(std::initializer_list<int> signalNumbers, QObject* parent)
    : QObject(parent), m_signals(signalNumbers)
{
    // On failure m_notifier stays null, no handler is installed and the destructor does nothing.
    if (pipe2(s_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    s_owner = getpid();
    m_notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalNotifier::readPipe);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : m_signals)
        sigaction(signalNumber, &action, nullptr);
}

SignalNotifier::~SignalNotifier()
{
    if (!m_notifier)
        return;
    for (const int signalNumber : m_signals)
        std::signal(signalNumber, SIG_DFL);
    delete m_notifier;
    close(s_pipe[0]);
    close(s_pipe[1]);
    s_pipe[0] = s_pipe[1] = -1;
}

void SignalNotifier::readPipe()
{
    unsigned char number = 0;
    // The read end is non-blocking, so the loop drains every queued byte and stops when the pipe
    // is empty.
    while (read(s_pipe[0], &number, 1) == 1)
        emit received(number);
}

} // namespace desk
