// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "StopSignals.h"

#include <QCoreApplication>
#include <QMetaObject>

// The only platform-specific code of the application: each system tells a process to stop
// in its own way.

#if defined(Q_OS_WIN)

// The bench is a GUI program: it has no console, so console control events never reach it,
// and Windows does not send the log-off and shut-down events to a program that has windows
// anyway. Windows asks through the window instead. Closing it quits. At log-off or
// shut-down Qt answers WM_QUERYENDSESSION with commitDataRequest (there is nothing to save,
// and the end of the session is never refused) and on WM_ENDSESSION emits aboutToQuit
// itself, where the clean stop hangs (ending the adb clients, reporting the records not
// stored). Windows ends the process as soon as that message has been handled, so nothing of
// the stop may wait for exec() to return. Attaching to the console of a parent instead would
// make a Ctrl+C typed there for another program stop the bench too.
void quitOnStopRequests() {}

#elif defined(Q_OS_UNIX)

#include <QSocketNotifier>
#include <cerrno>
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
    // The interrupted code may be about to read errno, which write() can change.
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPair[0], &byte, 1);
    errno = savedErrno;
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
