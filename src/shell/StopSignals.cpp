#include "StopSignals.h"

#include <QCoreApplication>
#include <QMetaObject>

// The only platform-specific code of the application: each system tells a process to stop
// in its own way, and none of them lets that code call Qt directly.

#if defined(Q_OS_WIN)

#include <qt_windows.h>

namespace {
BOOL WINAPI onConsoleEvent(DWORD event)
{
    // Runs on a thread of its own: the quit is posted to the UI thread.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::quit(); },
                              Qt::QueuedConnection);
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)
        return TRUE;
    // After the close, logoff and shutdown events Windows ends the process as soon as this
    // returns; waiting here lets main() finish first (the process then ends with this thread).
    Sleep(5000);
    return TRUE;
}
} // namespace

void quitOnStopRequests()
{
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

#elif defined(Q_OS_UNIX)

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// A signal handler may only do async-signal-safe things: it writes one byte to this pair,
// and the event loop sees the byte and quits.
int g_signalPair[2] = {-1, -1};

void onStopSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPair[0], &byte, 1);
}
} // namespace

void quitOnStopRequests()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPair) != 0)
        return;
    // The adb processes started later must not inherit the pair.
    ::fcntl(g_signalPair[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(g_signalPair[1], F_SETFD, FD_CLOEXEC);
    auto *notifier = new QSocketNotifier(g_signalPair[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        char byte;
        [[maybe_unused]] const ssize_t read = ::read(g_signalPair[1], &byte, 1);
        notifier->setEnabled(false);
        QCoreApplication::quit();
    });

    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // A second signal, should the bench hang on its way out, ends it the default way.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

#else

void quitOnStopRequests() {}

#endif
