// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "StopSignals.h"

#include <QCoreApplication>
#include <QMetaObject>

// Each system tells a process to stop in its own way, so this file has a whole implementation
// for each. The application's other differences between systems are a few lines under
// Q_OS_WIN beside the code they concern (the console, syncing a file to disk, file names, the
// program's exit, ...).

#if defined(Q_OS_WIN)

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <qt_windows.h>

namespace {

// Sees every message Windows sends to the bench's windows before Qt handles it. At log-off
// or shut-down Windows sends WM_QUERYENDSESSION (the session's end is never refused: there
// is nothing to ask the operator) and then WM_ENDSESSION, after whose handling it ends the
// process, wherever its threads are. Qt emits aboutToQuit on that message too, but the stop
// must not depend on how: the sequence runs here, and Qt's own handling finds it done.
class SessionEndFilter final : public QAbstractNativeEventFilter {
public:
    explicit SessionEndFilter(StopRequests requests) : m_requests(std::move(requests)) {}

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "windows_generic_MSG" && eventType != "windows_dispatcher_MSG")
            return false;
        const MSG *msg = static_cast<const MSG *>(message);
        // (wParam FALSE: the session goes on after all.)
        if (msg->message == WM_ENDSESSION && msg->wParam != FALSE && m_requests.endingNow) {
            m_requests.endingNow((msg->lParam & ENDSESSION_LOGOFF)
                                         ? QStringLiteral("Windows is logging off")
                                         : QStringLiteral("Windows is shutting down"));
        }
        return false;
    }

private:
    StopRequests m_requests;
};

} // namespace

void quitOnStopRequests(StopRequests requests)
{
    // Lives as long as the application, which it is installed on.
    static SessionEndFilter *s_filter = nullptr;
    if (s_filter)
        return;
    s_filter = new SessionEndFilter(std::move(requests));
    QCoreApplication::instance()->installNativeEventFilter(s_filter);
}

#elif defined(Q_OS_UNIX)

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// A signal handler may only do async-signal-safe things: it writes the signal's number as
// one byte to this pair, and the event loop sees the byte and quits.
int g_signalPair[2] = {-1, -1};

void onStopSignal(int signal)
{
    // The interrupted code may be about to read errno, which write() can change.
    const int savedErrno = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_signalPair[0], &byte, 1);
    errno = savedErrno;
}
} // namespace

void quitOnStopRequests(StopRequests requests)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPair) != 0)
        return;
    // The adb processes started later must not inherit the pair.
    ::fcntl(g_signalPair[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(g_signalPair[1], F_SETFD, FD_CLOEXEC);
    auto *notifier = new QSocketNotifier(g_signalPair[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, requests] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(g_signalPair[1], &byte, 1);
        notifier->setEnabled(false);
        if (requests.quitting)
            requests.quitting(byte == SIGINT ? QStringLiteral("SIGINT") : QStringLiteral("SIGTERM"));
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

void quitOnStopRequests(StopRequests) {}

#endif
