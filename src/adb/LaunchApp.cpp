// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "LaunchApp.h"

#include "ProbeParsing.h"

#include "Console.h"
#include "ProcessRunner.h"

#include <QDir>
#include <QStandardPaths>

namespace {

const QString kPackageName = QStringLiteral("com.orbelquantex.dellivorn");
const QString kWindowsApkPath = QStringLiteral("C:\\Users\\ornel\\Downloads\\dellivorn.apk");
const QString kApkFileName = QStringLiteral("dellivorn.apk");
const QString kStartComponent =
    QStringLiteral("com.orbelquantex.dellivorn/com.orbelquantex.dellivorn.ui.activity.StartTest");

// Unlike the probe, these shell commands go to adb as separate arguments.
QStringList installedCheckArguments(const QString &serial)
{
    return {QStringLiteral("-s"), serial, QStringLiteral("shell"), QStringLiteral("pm"),
            QStringLiteral("list"), QStringLiteral("packages"), kPackageName};
}

QStringList startArguments(const QString &serial)
{
    return {QStringLiteral("-s"), serial, QStringLiteral("shell"), QStringLiteral("am"),
            QStringLiteral("start"), QStringLiteral("-n"), kStartComponent};
}

#ifdef Q_OS_WIN
constexpr launchapp::Platform kThisPlatform = launchapp::Platform::Windows;
#else
constexpr launchapp::Platform kThisPlatform = launchapp::Platform::Other;
#endif

} // namespace

QString launchapp::companionApkPath(Platform platform, const QString &downloadFolder)
{
    if (platform == Platform::Windows)
        return kWindowsApkPath;
    return QDir(downloadFolder).filePath(kApkFileName);
}

QStringList launchapp::installArguments(const QString &serial, const QString &apkPath)
{
    return {QStringLiteral("-s"), serial, QStringLiteral("install"), apkPath};
}

QString launchapp::oneLineReason(const QString &text)
{
    for (const QString &line : adb::splitLines(text)) {
        QString clean;
        for (const QChar c : line)
            if (!c.isNonCharacter() && c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
                clean.append(c);
        clean = clean.trimmed();
        if (clean.isEmpty())
            continue;
        if (clean.size() > kReasonLength)
            clean = clean.left(kReasonLength - 1) + QChar(0x2026);
        return clean;
    }
    return QString();
}

launchapp::LaunchOutcome launchapp::outcomeOf(const QString &result)
{
    static const QString installFailed = QStringLiteral("Installation failed: ");
    static const QString launchFailed = QStringLiteral("Launch failed: ");
    if (result.startsWith(installFailed))
        return {Outcome::InstallFailed, oneLineReason(result.mid(installFailed.size()))};
    if (result.startsWith(launchFailed))
        return {Outcome::StartFailed, oneLineReason(result.mid(launchFailed.size()))};
    // The activity manager reports a start it refused on its output, the reason on the line
    // "Error: ..." (after a line "Error type 3", say).
    const QStringList lines = adb::splitLines(result);
    for (const char *mark : {"Error:", "Error"})
        for (const QString &line : lines)
            if (line.trimmed().startsWith(QLatin1String(mark)))
                return {Outcome::StartFailed, oneLineReason(line)};
    return {};
}

QCoro::Task<QString> LaunchApp::launchApplication(QString serial)
{
    // The exit code is not looked at: a phone that refuses prints nothing, so the install is tried.
    const adb::ProcessResult check =
            co_await adb::runAdb(installedCheckArguments(serial), m_limits.command, m_limits.afterKill);
    if (check.standardOutput.contains(kPackageName)) {
        console::phoneLine(serial, QStringLiteral("App is already installed."));
    } else {
        console::phoneLine(serial, QStringLiteral("Installing app..."));
        const QString apkPath = launchapp::companionApkPath(
                kThisPlatform, QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
        const adb::ProcessResult install =
                co_await adb::runAdb(launchapp::installArguments(serial, apkPath), m_limits.install,
                                     m_limits.afterKill);
        if (install.exitCode != 0)
            co_return QStringLiteral("Installation failed: ") + install.standardError;
        console::phoneLine(serial, QStringLiteral("App installed successfully."));
    }

    console::phoneLine(serial, QStringLiteral("Launching app..."));
    const adb::ProcessResult start =
            co_await adb::runAdb(startArguments(serial), m_limits.command, m_limits.afterKill);
    if (start.exitCode != 0)
        co_return QStringLiteral("Launch failed: ") + start.standardError;
    co_return start.standardOutput;
}
