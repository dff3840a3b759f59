// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
// Time of one report export (folders, answered save dialog, PDF of ~40 checks, file
// write) averaged over many runs, and of the PDF layout alone. Goal: under 50 ms.
// The check names are short enough for all forty boxes to fit the page.

#include "DeviceReport.h"
#include "PdfReportWriter.h"
#include "ReportContent.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    constexpr int kChecks = 40;
    constexpr int kRuns = 100;

    QTemporaryDir work;
    QDir::setCurrent(work.path());

    const QVariantMap record{{"id", 1},
                             {"manufacturer", "samsung"},
                             {"model", "SM-A525F"},
                             {"iemi", "351234567890123"},
                             {"sno", "R58N12ABCDE"},
                             {"createdAt", "2024-05-02 10:11:12"}};
    HardwareCheckList checks;
    for (int i = 0; i < kChecks; ++i)
        checks.push_back(nlohmann::ordered_json{{"sensor" + std::to_string(i), (i % 4) - 2}});

    // The written file is not shown: only the export is measured.
    DeviceReport report([](const QString &) { return true; });
    report.setRecord(record);
    report.setHardwareChecks(QVariant::fromValue(checks));
    QObject::connect(&report, &DeviceReport::saveFileRequested, &report,
                     [&report] { report.acceptSaveDialog(QStringLiteral("/elsewhere/report.pdf")); });

    QCoro::waitFor(report._downloadReport()); // warm-up
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kRuns; ++i)
        QCoro::waitFor(report._downloadReport());
    const double exportMs = double(timer.nsecsElapsed()) / 1e6 / kRuns;

    const auto content = report::ReportContent::fromRecord(record, checks);
    timer.restart();
    qsizetype bytes = 0;
    for (int i = 0; i < kRuns; ++i)
        bytes = report::buildReportPdf(content).bytes.size();
    const double layoutMs = double(timer.nsecsElapsed()) / 1e6 / kRuns;

    std::printf("export of %d checks: %.2f ms average over %d runs (goal < 50 ms)\n", kChecks, exportMs, kRuns);
    std::printf("PDF layout alone: %.2f ms, %lld bytes\n", layoutMs, static_cast<long long>(bytes));
    return exportMs < 50 ? 0 : 1;
}
