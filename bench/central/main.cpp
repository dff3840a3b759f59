// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
// Goals: 10 000 queued completions sent within 60 s; the UI thread never held over 16 ms
// while the bench sends (and queues); "All benches" with 100 000 phones loaded within 1 s (with
// 120 000 runs in the store, and again with 1 000 000) and a search keystroke within 50 ms. The server is a throwaway PostgreSQL on this machine, with
// its commits synced (fsync on), as a real one.
#include "CentralListState.h"
#include "CentralQueue.h"
#include "CentralStore.h"
#include "Detached.h"
#include "PendingRecords.h"
#include "ResultsFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <vector>

#include "PgServer.h"

namespace {

constexpr int kRuns = 10000;
constexpr int kQueuedLive = 1000;
constexpr int kPhones = 100000;

QTextStream out(stdout);

HardwareCheckList twentyChecks(int seed)
{
    static const char *const names[] = {"wifi", "bluetooth", "camera_front", "camera_back", "nfc", "gps", "speaker",
                                        "microphone", "vibration", "proximity", "light", "accelerometer", "gyroscope",
                                        "compass", "fingerprint", "screen", "touch", "buttons", "charging", "sim"};
    HardwareCheckList checks;
    for (int i = 0; i < 20; ++i)
        checks.push_back({{names[i], (seed + i) % 7 == 0 ? 0 : 1}});
    return checks;
}

CentralRun makeRun(int i)
{
    CentralRun run;
    run.runId = QStringLiteral("run-%1").arg(i);
    run.bench = QStringLiteral("Line %1").arg(i % 4);
    run.deviceId = QStringLiteral("R58N%1").arg(i, 6, 16, QLatin1Char('0'));
    run.manufacturer = QStringLiteral("samsung");
    run.model = QStringLiteral("Galaxy A%1").arg(i % 50);
    run.imei = QString::number(356938035000000LL + i);
    run.serial = run.deviceId;
    run.completedAt = QDateTime::currentDateTimeUtc();
    run.results = ResultsFile::merge(std::nullopt, twentyChecks(i));
    return run;
}

// The longest the UI thread went without running a 1 ms timer while work was going on. (A
// 0 ms timer would keep the UI thread busy and take one of the machine's cores from the work
// measured; the 1 ms is part of every gap.)
class StallWatch {
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
            const qint64 cpu = threadCpuNs();
            m_longestCpu = std::max(m_longestCpu, cpu - m_lastCpu);
            m_lastCpu = cpu;
        });
        m_clock.start();
        m_last = 0;
        m_lastCpu = threadCpuNs();
        m_timer.start();
    }
    // Wall time between two turns: what the operator would feel (on a loaded machine the
    // scheduler's share too).
    double longestMs() const { return double(m_longest) / 1e6; }
    // The UI thread's own CPU time between two turns: the work the bench put on it.
    double longestCpuMs() const { return double(m_longestCpu) / 1e6; }

private:
    static qint64 threadCpuNs()
    {
        timespec now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_lastCpu = 0;
    qint64 m_longestCpu = 0;
};

// Runs the event loop until done() or ms have passed, sleeping while there is nothing to do.
template <typename Done>
bool spinUntil(Done done, int ms)
{
    QDeadlineTimer deadline(ms);
    QTimer wake;
    wake.start(20);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return done();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QString startedStore(CentralStore &store, const QString &folder, const QString &connection)
{
    const QString ini = folder + QStringLiteral("/dellivorn-bench.ini");
    {
        // As a person writes it: the bench reads each value as written.
        QFile settings(ini);
        if (!settings.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || settings.write((QStringLiteral("[central]\nconnection=") + connection + QStringLiteral("\nbench=Line 0\n")).toUtf8())
                   < 0)
            qFatal("cannot write %s", qPrintable(ini));
    }
    const QString queue = folder + QStringLiteral("/databases/central_queue.db");
    store.start(ini, queue);
    return queue;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qputenv("BENCH_PG_FSYNC", "on");
    testing::PgServer server;
    server.exec(QStringLiteral("CREATE DATABASE send"));
    server.exec(QStringLiteral("CREATE DATABASE list"));
    QTemporaryDir work;

    {
        // The UI thread's longest stall with nothing to do, on this machine as loaded now.
        StallWatch idle;
        spinUntil([] { return false; }, 2000);
        out << "idle: UI thread's longest stall with no work " << idle.longestMs() << " ms (its own CPU "
            << idle.longestCpuMs() << " ms)\n";
    }
    // "central_store list" runs part 3 alone.
    const bool listOnly = argc > 1 && qstrcmp(argv[1], "list") == 0;
    // 1. 10 000 completions already in the queue file (a bench that was cut off for a shift),
    //    the store then reachable: the time until the queue is empty.
    if (!listOnly) {
        const QString folder = work.filePath(QStringLiteral("send"));
        {
            CentralQueue queue(folder + QStringLiteral("/databases/central_queue.db"));
            for (int i = 0; i < kRuns; ++i)
                queue.append(makeRun(i));
        }
        CentralStore store(nullptr);
        StallWatch watch;
        QElapsedTimer clock;
        clock.start();
        startedStore(store, folder, server.connection(QStringLiteral("send")));
        // (Nothing here asks the server meanwhile: the UI thread only watches the store.)
        bool sawWaiting = false;
        spinUntil(
            [&] {
                sawWaiting = sawWaiting || store.waiting() > 0;
                return sawWaiting && store.status() == int(central::Status::Connected) && store.waiting() == 0;
            },
            300000);
        const double seconds = double(clock.elapsed()) / 1000.0;
        const bool sent
            = server.exec(QStringLiteral("SELECT count(*) FROM bench_runs"), QStringLiteral("send"))[0].toInt() == kRuns;
        out << "send: " << kRuns << " queued completions sent in " << seconds << " s" << (sent ? "" : " (NOT ALL)")
            << "; UI thread's longest stall meanwhile " << watch.longestMs() << " ms (its own CPU between two turns "
            << watch.longestCpuMs() << " ms)\n";
        out.flush();

        // 2. Completions arriving while the bench sends: each queued (worker) and sent.
        StallWatch liveWatch;
        QElapsedTimer liveClock;
        liveClock.start();
        for (int i = 0; i < kQueuedLive; ++i) {
            PendingRecord record {QStringLiteral("Google"), QStringLiteral("Pixel %1").arg(i),
                                  QString::number(358240051000000LL + i), QStringLiteral("S%1").arg(i)};
            startDetached(store.queueCompletion(record, QStringLiteral("S%1").arg(i), twentyChecks(i)));
            QCoreApplication::processEvents();
        }
        spinUntil([&] { return store.waiting() == 0; }, 300000);
        const double liveSeconds = double(liveClock.elapsed()) / 1000.0;
        const double liveStall = liveWatch.longestMs();
        const double liveCpu = liveWatch.longestCpuMs();
        const bool liveSent = server.exec(QStringLiteral("SELECT count(*) FROM bench_runs"), QStringLiteral("send"))[0]
                                  .toInt()
                              == kRuns + kQueuedLive;
        out << "live: " << kQueuedLive << " completions queued and sent in " << liveSeconds << " s"
            << (liveSent ? "" : " (NOT ALL)") << "; UI thread's longest stall " << liveStall << " ms (its own CPU "
            << liveCpu << " ms)\n";
        out.flush();
        store.finishAtExit();
    }

    // 3. All benches over 100 000 phones: first 120 000 runs (some phones tested twice), then
    //    1 000 000 (a line's year: each phone back about ten times).
    {
        const QString folder = work.filePath(QStringLiteral("list"));
        CentralStore store(nullptr);
        startedStore(store, folder, server.connection(QStringLiteral("list")));
        spinUntil([&] { return store.status() == int(central::Status::Connected); }, 60000);
        // Runs first..last: phone g % kPhones, the later g the older the run.
        const auto addRuns = [&](int first, int last) {
            server.exec(QStringLiteral(
                            "INSERT INTO bench_runs (run_id, bench, device_id, manufacturer, model, imei, serial, "
                            "completed_at, results) SELECT 'r' || g, 'Line ' || (g % 7), 'R58N' || g, "
                            "(ARRAY['samsung','Google','Xiaomi','motorola'])[1 + g % 4], 'Model ' || (g % 997), "
                            "CASE WHEN g % 10 = 0 THEN '' ELSE (356938035000000 + g % %1)::text END, "
                            "'R58N' || (g % %1), now() - (g || ' seconds')::interval, "
                            "'[{\"wifi\":1},{\"camera\":0},{\"nfc\":-1}]'::jsonb FROM generate_series(%2, %3) g")
                            .arg(kPhones)
                            .arg(first)
                            .arg(last),
                        QStringLiteral("list"));
            server.exec(QStringLiteral("ANALYZE"), QStringLiteral("list"));
        };
        CentralListState state(nullptr, &store);
        const auto measure = [&] {
            const int runs = server.exec(QStringLiteral("SELECT count(*) FROM bench_runs"), QStringLiteral("list"))[0].toInt();
            const int phones = server.exec(QStringLiteral("SELECT count(DISTINCT CASE WHEN imei <> '' THEN imei ELSE "
                                                          "serial END) FROM bench_runs"),
                                           QStringLiteral("list"))[0]
                                   .toInt();
            {
                // The parts: the read on its own (connection, query, rows), then the model's reset.
                QElapsedTimer clock;
                clock.start();
                const centraldb::Connection connection = centraldb::connect(store.connection());
                const double connectMs = double(clock.nsecsElapsed()) / 1e6;
                clock.restart();
                std::vector<centraldb::Phone> read = centraldb::listPhones(connection.get(), store.connection());
                const double readMs = double(clock.nsecsElapsed()) / 1e6;
                CentralPhoneListModel model;
                clock.restart();
                model.setPhones(std::move(read), QString());
                out << "all benches parts (" << runs << " runs): connect " << connectMs << " ms, query and rows "
                    << readMs << " ms, model " << double(clock.nsecsElapsed()) / 1e6 << " ms\n";
                out.flush();
            }
            std::vector<double> loads;
            double longestStall = 0;
            double longestCpu = 0;
            for (int i = 0; i < 5; ++i) {
                StallWatch watch;
                bool done = false;
                QObject::connect(&state, &CentralListState::refreshed, &app, [&] { done = true; });
                QElapsedTimer clock;
                clock.start();
                state.refresh(QString());
                spinUntil([&] { return done; }, 60000);
                loads.push_back(double(clock.nsecsElapsed()) / 1e6);
                longestStall = std::max(longestStall, watch.longestMs());
                longestCpu = std::max(longestCpu, watch.longestCpuMs());
                QObject::disconnect(&state, &CentralListState::refreshed, &app, nullptr);
            }
            out << "all benches: " << state.model()->rowCount() << " rows (" << phones << " phones, " << runs
                << " runs in the store); load median " << median(loads) << " ms, worst "
                << *std::max_element(loads.begin(), loads.end()) << " ms; UI thread's longest stall " << longestStall
                << " ms (its own CPU " << longestCpu << " ms)\n";
            out.flush();
            return phones;
        };
        addRuns(1, kPhones + kPhones / 5);
        const int phones = measure();
        // A search typed letter by letter: a model, an IMEI, a serial, then cleared.
        std::vector<double> keys;
        const QString typed[] = {QStringLiteral("m"), QStringLiteral("mo"), QStringLiteral("model 99"),
                                 QStringLiteral("3569380350123"), QStringLiteral("356938035012345"),
                                 QStringLiteral("r58n4242"), QString()};
        for (int round = 0; round < 5; ++round) {
            for (const QString &query : typed) {
                QElapsedTimer clock;
                clock.start();
                state.filterSearchResults(query);
                keys.push_back(double(clock.nsecsElapsed()) / 1e6);
            }
        }
        out << "search keystroke over " << phones << " phones: median " << median(keys) << " ms, worst "
            << *std::max_element(keys.begin(), keys.end()) << " ms\n";
        out.flush();
        addRuns(kPhones + kPhones / 5 + 1, kPhones * 10);
        measure();
        store.finishAtExit();
    }
    return 0;
}
