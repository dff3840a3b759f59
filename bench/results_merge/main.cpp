// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
// Goals: merging 20 new results into a results file of 100 000 names (read, merge, checked
// write) under 0.5 s; the longest stall of the UI thread during a completion (record stored,
// that results file written) under 16 ms.
#include "Detached.h"
#include "PendingRecords.h"
#include "ResultsFile.h"
#include "SqlHelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <ctime>

namespace {

constexpr int kNames = 100000;
constexpr int kNewResults = 20;
constexpr int kRuns = 5;

QByteArray bigFile()
{
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (int i = 0; i < kNames; ++i)
        array.push_back({{"hardware_check_" + std::to_string(i), i % 4 == 0 ? -1 : 1}});
    return QByteArray::fromStdString(array.dump());
}

// Half of the new results name checks already in the file, half are new.
HardwareCheckList newResults()
{
    HardwareCheckList results;
    for (int i = 0; i < kNewResults; ++i) {
        const int name = i % 2 == 0 ? i * 4000 : kNames + i;
        results.push_back({{"hardware_check_" + std::to_string(name), 0}});
    }
    return results;
}

bool writePlain(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// CPU time the calling thread has used, in ms: the work it did, not the time it waited for a core.
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    SqlHelper::initializeDatabaseFactory();

    const QByteArray content = bigFile();
    const HardwareCheckList results = newResults();
    const QString path = dir.filePath(QStringLiteral("logcat_results_BENCH.json"));
    out << "results file: " << kNames << " names, " << content.size() << " bytes; " << kNewResults
        << " new results\n";

    // 1. One update as the worker runs it: read, merge, checked write (with the sync).
    std::vector<double> update, mergeOnly, decodeOnly;
    for (int run = 0; run < kRuns; ++run) {
        writePlain(path, content);
        QElapsedTimer timer;
        timer.start();
        ResultsFile::update(path, results);
        update.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        const QByteArray merged = ResultsFile::merge(content, results);
        mergeOnly.push_back(timer.nsecsElapsed() / 1e6);
        Q_UNUSED(merged);
        timer.restart();
        const HardwareCheckList decoded = ResultsFile::decode(content);
        decodeOnly.push_back(timer.nsecsElapsed() / 1e6);
    }
    out << "update (read + merge + checked write), median of " << kRuns << ": " << median(update) << " ms\n";
    out << "merge alone, median of " << kRuns << ": " << median(mergeOnly) << " ms (of which decoding the old file "
        << median(decodeOnly) << " ms)" << Qt::endl;

    // 2. The UI thread during whole completions: a timer that fires as often as it can
    // measures the longest gap between two of its turns.
    double worstStall = 0;
    double worstWork = 0;
    std::vector<double> completions;
    for (int run = 0; run < kRuns; ++run) {
        writePlain(path, content);
        auto source = std::make_shared<HardwareCheckList>(results);
        PendingResults pending {QStringLiteral("logcat_results_BENCH.json"), path, source, std::nullopt};
        PendingRecord record {QStringLiteral("samsung"), QStringLiteral("SM-A515F"), QStringLiteral("35693803564380")
                                  + QString::number(run), QStringLiteral("R58N") + QString::number(run)};

        QEventLoop loop;
        QElapsedTimer sinceTick;
        double longest = 0;
        double longestWork = 0;
        double cpuAtTick = threadCpuMs();
        QTimer ticker;
        ticker.setInterval(0);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceTick.nsecsElapsed() / 1e6);
            sinceTick.restart();
            const double cpu = threadCpuMs();
            longestWork = std::max(longestWork, cpu - cpuAtTick);
            cpuAtTick = cpu;
        });
        bool done = false;
        auto completion = [&]() -> QCoro::Task<> {
            co_await PendingRecords::instance().complete(record, pending);
            done = true;
            loop.quit();
        };
        QElapsedTimer whole;
        whole.start();
        sinceTick.start();
        ticker.start();
        // The completion starts inside the loop, as a count handler would start it.
        QTimer::singleShot(0, [&] {
            longest = std::max(longest, sinceTick.nsecsElapsed() / 1e6);
            sinceTick.restart();
            startDetached(completion());
        });
        if (!done)
            loop.exec();
        ticker.stop();
        completions.push_back(whole.nsecsElapsed() / 1e6);
        worstStall = std::max(worstStall, longest);
        worstWork = std::max(worstWork, longestWork);
    }
    // The same timer with nothing else to do, for as long: what the machine itself costs
    // (on a loaded machine the UI thread waits for a core now and then, work or not).
    double idleStall = 0;
    {
        QEventLoop loop;
        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setInterval(0);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            idleStall = std::max(idleStall, sinceTick.nsecsElapsed() / 1e6);
            sinceTick.restart();
        });
        QTimer::singleShot(int(median(completions) * kRuns), &loop, &QEventLoop::quit);
        sinceTick.start();
        ticker.start();
        loop.exec();
    }
    out << "completion (record + results file), median of " << kRuns << ": " << median(completions) << " ms\n";
    out << "longest UI-thread work between two timer turns during " << kRuns << " completions (thread CPU time): "
        << worstWork << " ms" << Qt::endl;
    out << "longest UI-thread stall during " << kRuns << " completions: " << worstStall << " ms (the same timer with no work, as long: " << idleStall << " ms)" << Qt::endl;
    return 0;
}
