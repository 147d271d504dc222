#include "terminationsignals.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t requested = 0;

// Only async-signal-safe work here: the event loop, or whoever waits, does the rest. The byte is
// never read, so the notice stays readable; a full pipe already says it.
void onSignal(int signal)
{
    requested = signal;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

} // namespace

void catchTerminationSignals()
{
    if (signalPipe[1] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return; // without the pipe the signals keep their default meaning
    ::fcntl(signalPipe[0], F_SETFL, O_NONBLOCK);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

bool terminationRequested()
{
    return requested != 0;
}

void endAsRequested()
{
    const int signal = int(requested);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    std::_Exit(128 + signal); // should the signal be blocked
}

int terminationNotice()
{
    return signalPipe[1];
}

void closeWindowsOnTerminationSignals()
{
    catchTerminationSignals();
    if (signalPipe[1] < 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [notifier] {
        notifier->setEnabled(false);
        QApplication::closeAllWindows();
    });
}
