// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
// How long a phone on which every adb command hangs holds up the others, with the bench's own
// time limits. The fake adb of the tests lists the wedged phone first, then three healthy ones;
// once the bench has met the wedged phone a fifth is plugged in.
// Usage: wedged_phone
//
// Prints the time from the start of tracking to the launch of the first healthy phone (goal:
// the command limit + 10 s) and from the plug of the fifth phone to its launch (goal: 10 s).

#include "ChildProcesses.h"
#include "Console.h"
#include "HomePageState.h"
#include "ProcessRunner.h"
#include "TestPaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

QStringList g_lines;

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void writeFile(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

QByteArray listing(const QStringList &serials)
{
    QByteArray text = "List of devices attached\n";
    for (const QString &serial : serials)
        text += serial.toUtf8() + "\tdevice\n";
    return text + '\n';
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir scenario;
    qputenv("PATH", QFile::encodeName(testpaths::fakeAdbDir()) + ':' + qgetenv("PATH"));
    qputenv("FAKE_ADB_SCENARIO", scenario.path().toUtf8());
    writeFile(scenario.filePath("wedged.txt"), "WEDGED\n");
    writeFile(scenario.filePath("devices.txt"), listing({"WEDGED", "H1", "H2", "H3"}));
    console::setSink([](const QString &line) { g_lines.append(line); });

    const adb::RunLimits limits;
    std::printf("limits: command %lld ms, suspect %lld ms\n", (long long)limits.command.count(),
                (long long)limits.suspect.count());

    HomePageState state;
    QElapsedTimer clock;
    clock.start();
    state.start();
    if (!waitFor([] { return g_lines.contains(QStringLiteral("Launching H1")); }, 120000)) {
        std::printf("H1 was never launched\n");
        return 1;
    }
    const qint64 firstHealthy = clock.elapsed();
    if (!waitFor([&state] { return state.devices()->count() == 4 && state.idle(); }, 120000)) {
        std::printf("the first probes never ended\n");
        return 1;
    }
    const qint64 firstRefresh = clock.elapsed();

    writeFile(scenario.filePath("devices.txt"), listing({"WEDGED", "H1", "H2", "H3", "H4"}));
    clock.restart();
    if (!waitFor([] { return g_lines.contains(QStringLiteral("Launching H4")); }, 120000)) {
        std::printf("H4 was never launched\n");
        return 1;
    }
    const qint64 plugged = clock.elapsed();

    std::printf("first healthy phone launched after %lld ms (goal: under %lld ms)\n", (long long)firstHealthy,
                (long long)(limits.command.count() + 10000));
    std::printf("first probes with the wedged phone over after %lld ms\n", (long long)firstRefresh);
    std::printf("phone plugged later launched after %lld ms (goal: under 10000 ms)\n", (long long)plugged);
    adb::childprocesses::endAll(std::chrono::seconds(2));
    console::setSink(nullptr);
    return 0;
}
