// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "LaunchApp.h"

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

QCoro::Task<QString> LaunchApp::launchApplication(QString serial)
{
    // The exit code is not looked at: a phone that refuses prints nothing, so the install is tried.
    const adb::ProcessResult check =
            co_await adb::runAdb(installedCheckArguments(serial), m_limits.command, m_limits.afterKill);
    if (check.standardOutput.contains(kPackageName)) {
        console::line(QStringLiteral("App is already installed."));
    } else {
        console::line(QStringLiteral("Installing app..."));
        const QString apkPath = launchapp::companionApkPath(
                kThisPlatform, QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
        const adb::ProcessResult install =
                co_await adb::runAdb(launchapp::installArguments(serial, apkPath), m_limits.install,
                                     m_limits.afterKill);
        if (install.exitCode != 0)
            co_return QStringLiteral("Installation failed: ") + install.standardError;
        console::line(QStringLiteral("App installed successfully."));
    }

    console::line(QStringLiteral("Launching app..."));
    const adb::ProcessResult start =
            co_await adb::runAdb(startArguments(serial), m_limits.command, m_limits.afterKill);
    if (start.exitCode != 0)
        co_return QStringLiteral("Launch failed: ") + start.standardError;
    co_return start.standardOutput;
}
