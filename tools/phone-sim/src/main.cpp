// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
// phone-sim: simulated Android phones for the bench, reached through the real adb server.
//
//   phone-sim --state-dir DIR [--connect] [--port-base N] [--interval-ms N] [--start-delay-ms N]
//             [--run-unwatched] [--logcat-delay-ms N] [--chatter N] PROFILE.json...
//
// Each phone listens on its own 127.0.0.1 port and speaks the device side of the ADB
// transport. Status lines go to standard output, one per event:
//   "listening <name> 127.0.0.1:<port>", "ready", "connected <name> <serial>",
//   "run-requested <name>", "run-started <name>", "run-complete <name>", "unplugged <name>",
//   "reader-attached <name> <results of the run in course logged so far>", ...
// Commands are read from standard input, one per line:
//   "unplug <name>", "plug <name>" (listen again and adb connect), "connect <name>",
//   "endlog <name>" (every log stream being read from the phone ends; it stays connected), "quit".
// --chatter N: every phone logs N lines a second from other apps' tags while it is plugged.

#include "Phone.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

using namespace phonesim;

namespace {

int g_signalPipe[2] = {-1, -1};

void onTerminate(int)
{
    const char byte = 1;
    [[maybe_unused]] auto n = ::write(g_signalPipe[1], &byte, 1);
}

void emitLine(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // The simulator never outlives whoever started it (a test that crashed, a demo killed).
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("phone-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated Android phones on the ADB transport"));
    parser.addHelpOption();
    const QCommandLineOption stateDir(QStringLiteral("state-dir"), QStringLiteral("Folder for the phones' state."),
                                      QStringLiteral("dir"));
    const QCommandLineOption connectOpt(QStringLiteral("connect"), QStringLiteral("Run adb connect for each phone."));
    const QCommandLineOption portBase(QStringLiteral("port-base"),
                                      QStringLiteral("First port (0: free ports chosen by the system)."),
                                      QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption interval(QStringLiteral("interval-ms"),
                                      QStringLiteral("Pause between result lines, for every phone."),
                                      QStringLiteral("ms"));
    const QCommandLineOption startDelay(QStringLiteral("start-delay-ms"),
                                        QStringLiteral("Pause before a run's reset marker, for every phone."),
                                        QStringLiteral("ms"));
    const QCommandLineOption unwatched(QStringLiteral("run-unwatched"),
                                       QStringLiteral("Start a run when asked, even with nobody following the log."));
    const QCommandLineOption logcatDelay(QStringLiteral("logcat-delay-ms"),
                                         QStringLiteral("Pause before the log service answers, for every phone."),
                                         QStringLiteral("ms"));
    const QCommandLineOption chatterOpt(QStringLiteral("chatter"),
                                        QStringLiteral("Lines a second other apps log, for every phone."),
                                        QStringLiteral("lines"), QStringLiteral("0"));
    parser.addOptions({stateDir, connectOpt, portBase, interval, startDelay, unwatched, logcatDelay, chatterOpt});
    parser.addPositionalArgument(QStringLiteral("profiles"), QStringLiteral("Phone profile JSON files."));
    parser.process(app);

    if (!parser.isSet(stateDir) || parser.positionalArguments().isEmpty()) {
        std::fputs("phone-sim: --state-dir and at least one profile are required\n", stderr);
        return 2;
    }
    const quint16 base = quint16(parser.value(portBase).toUInt());
    if (base != 0 && base <= 5585 && base + parser.positionalArguments().size() > 5555) {
        // Every adb server scans these as emulators.
        std::fputs("phone-sim: ports 5555 to 5585 belong to emulators\n", stderr);
        return 2;
    }

    if (::pipe(g_signalPipe) != 0)
        return 1;
    std::signal(SIGTERM, onTerminate);
    std::signal(SIGINT, onTerminate);
    std::signal(SIGPIPE, SIG_IGN);
    QSocketNotifier terminate(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&terminate, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    QList<Phone *> phones;
    try {
        int index = 0;
        for (const QString &path : parser.positionalArguments()) {
            PhoneProfile profile = loadProfile(path);
            if (parser.isSet(interval))
                profile.resultIntervalMs = parser.value(interval).toInt();
            if (parser.isSet(startDelay))
                profile.startDelayMs = parser.value(startDelay).toInt();
            for (const Phone *other : phones)
                if (other->profile().name == profile.name)
                    throw std::runtime_error(("two profiles named " + profile.name).toStdString());
            auto *phone = new Phone(profile, QDir(parser.value(stateDir)).filePath(profile.name), emitLine, &app);
            phone->setChatter(parser.value(chatterOpt).toInt());
            if (!phone->plug(base == 0 ? 0 : quint16(base + index)))
                return 1;
            phone->setRunUnwatched(parser.isSet(unwatched));
            if (parser.isSet(logcatDelay))
                phone->setLogcatDelay(parser.value(logcatDelay).toInt());
            phones.append(phone);
            emitLine(QStringLiteral("listening %1 %2").arg(profile.name, phone->serial()));
            ++index;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "phone-sim: %s\n", e.what());
        return 1;
    }
    emitLine(QStringLiteral("ready"));
    if (parser.isSet(connectOpt))
        for (Phone *phone : phones)
            phone->connectToServer();

    auto find = [&](const QString &name) -> Phone * {
        for (Phone *phone : phones)
            if (phone->profile().name == name || phone->serial() == name)
                return phone;
        return nullptr;
    };
    QByteArray pendingInput;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            // End of the control input: the phones go on until a signal ends them.
            input.setEnabled(false);
            return;
        }
        pendingInput.append(buffer, n);
        qsizetype end;
        while ((end = pendingInput.indexOf('\n')) >= 0) {
            const QStringList words = QString::fromUtf8(pendingInput.left(end)).simplified().split(QLatin1Char(' '));
            pendingInput.remove(0, end + 1);
            const QString command = words.value(0);
            if (command == QLatin1String("quit")) {
                app.quit();
                return;
            }
            Phone *phone = find(words.value(1));
            if (command.isEmpty())
                continue;
            if (!phone) {
                emitLine(QStringLiteral("error unknown phone %1").arg(words.value(1)));
            } else if (command == QLatin1String("unplug")) {
                phone->unplug();
                phone->disconnectFromServer();
                emitLine(QStringLiteral("unplugged %1").arg(phone->profile().name));
            } else if (command == QLatin1String("plug")) {
                if (phone->plug(phone->port()))
                    phone->connectToServer();
            } else if (command == QLatin1String("connect")) {
                phone->connectToServer();
            } else if (command == QLatin1String("endlog")) {
                phone->endLogStreams();
            } else {
                emitLine(QStringLiteral("error unknown command %1").arg(command));
            }
        }
    });

    const int rc = app.exec();
    for (Phone *phone : phones)
        phone->unplug();
    return rc;
}
