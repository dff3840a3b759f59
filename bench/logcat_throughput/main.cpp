// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
// Throughput of the logcat follower's line handling against `grep -F` on the same log.
// Usage: logcat_throughput [megabytes]   (default 200)

#include "LogLines.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <cstdio>

namespace {

// Lines shaped like "adb logcat" threadtime output, with a result line now and then.
QByteArray makeLog(qint64 targetBytes, int *resultLines)
{
    static const char *const tags[] = {"ActivityManager", "WifiStateMachine", "SensorService",
                                       "chatty", "audio_hw_primary", "BatteryStatsService",
                                       "SurfaceFlinger", "InputDispatcher", "flutter"};
    // The draw below is bounded(7), so the bound has to follow this array's size, as bounded(9)
    // follows tags. The last text holds "dellivorn" without the rest of the result prefix, so it
    // must not count as a result.
    static const char *const texts[] = {
            "Start proc 4567:com.orbelquantex.dellivorn/u0a123 for pre-top-activity",
            "CMD_RSSI_POLL rssi=-58 linkspeed=433 freq=5180",
            "Proximity sensor \xc3\xa9tat chang\xc3\xa9 near=false",
            "uid=1000(system) Binder:1234_2 expire 3 lines",
            "out_write: pcm_write failed { stream=3 }",
            "Timeout reading modem stats",
            "Finishing input channel dellivorn test screen",
    };
    // The fixed seed gives a build the same log for the same size on every run, which keeps its
    // figures comparable.
    QRandomGenerator random(42);
    QByteArray log;
    // The loop can pass the target by at most one line, so the extra 4096 bytes spare the log a
    // reallocation.
    log.reserve(targetBytes + 4096);
    int results = 0;
    qint64 line = 0;
    char buffer[512];
    while (log.size() < targetBytes) {
        ++line;
        const int n = std::snprintf(buffer, sizeof buffer, "12-16 22:%02d:%02d.%03d %5d %5d %c %-8s: ",
                                    int(line / 60000 % 60), int(line / 1000 % 60), int(line % 1000),
                                    1000 + random.bounded(9000), 1000 + random.bounded(9000),
                                    "VDIWE"[random.bounded(5)], tags[random.bounded(9)]);
        log.append(buffer, n);
        // Every 5000th line is special, and every 100000th of those carries the other marker and
        // is not counted: 100000 lines hold 19 results, not 20.
        if (line % 5000 == 0) {
            log.append(line % 100000 == 0 ? "dado_hojo" : "0472540764@dellivorn: {\"check_");
            if (line % 100000 != 0) {
                log.append(QByteArray::number(line % 40) + "\":1}");
                ++results;
            }
        } else {
            log.append(texts[random.bounded(7)]);
        }
        log.append('\n');
    }
    *resultLines = results;
    return log;
}

} // namespace

// Both sides read the same temporary file, which lives until main returns. The exit status is 1
// when the file can't be written or opened and 2 when the follower's count differs from the number
// of results generated.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 200;

    int resultLines = 0;
    const QByteArray log = makeLog(megabytes * 1000 * 1000, &resultLines);
    QTemporaryFile file;
    // The flush matters because the follower and grep open the file by name and would miss bytes
    // still in this object's buffer.
    if (!file.open() || file.write(log) != log.size() || !file.flush()) {
        std::fprintf(stderr, "cannot write the log file\n");
        return 1;
    }
    const double mb = double(log.size()) / 1e6;
    std::printf("log: %.1f MB, %d result lines\n", mb, resultLines);

    // The follower's side: the log file read in reads of 900..1100 bytes, as a pipe gives them.
    QFile input(file.fileName());
    if (!input.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return 1;
    QRandomGenerator random(7);
    // One object takes all the pieces, since their cuts fall in the middle of lines and a result
    // may be split over two calls.
    LogLines lines;
    qsizetype sent = 0;
    QByteArray block(1 << 20, Qt::Uninitialized);
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const qint64 got = input.read(block.data(), block.size());
        if (got <= 0)
            break;
        for (qint64 at = 0; at < got;) {
            // bounded(201) yields 0 to 200, hence 900 to 1100 bytes; the last piece of a block is
            // whatever remains, for example 300 bytes.
            const qint64 size = std::min<qint64>(900 + random.bounded(201), got - at);
            sent += qsizetype(lines.handleRead(QByteArrayView(block.constData() + at, size)).sentCounts.size());
            at += size;
        }
    }
    // Called once after the last piece and before the clock is read, so closing work counts in
    // both the total and the time.
    sent += qsizetype(lines.finish().sentCounts.size());
    const double followerSeconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("follower: %.3f s, %.0f MB/s (%lld results, count %d)\n", followerSeconds,
                mb / followerSeconds, static_cast<long long>(sent), lines.count());

    QProcess grep;
    // The time from here includes starting the grep process as well as its search.
    timer.restart();
    grep.start(QStringLiteral("grep"), {QStringLiteral("-F"), QStringLiteral("-c"),
                                        QStringLiteral("0472540764@dellivorn: "), file.fileName()});
    if (!grep.waitForFinished(-1)) {
        std::printf("grep -F: not run (%s)\n", qPrintable(grep.errorString()));
        return 0;
    }
    const double grepSeconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("grep -F: %.3f s, %.0f MB/s (%s matching lines)\n", grepSeconds, mb / grepSeconds,
                grep.readAllStandardOutput().trimmed().constData());
    // Both sides handled the same bytes, so the ratio of speeds is the inverse ratio of times: 0.5
    // s against grep's 0.25 s prints 0.50, half of grep's speed.
    std::printf("follower / grep -F: %.2f\n", grepSeconds / followerSeconds);
    return sent == resultLines ? 0 : 2;
}
