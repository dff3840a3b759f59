// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ProcessRunner.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>

// Makes sure the companion test app is on the phone and starts its test screen.
class LaunchApp {
public:
    explicit LaunchApp(adb::RunLimits limits = {}) : m_limits(limits) {}

    // A text that says how it went; throws adb::ProcessStartError when adb cannot start.
    QCoro::Task<QString> launchApplication(QString serial);

private:
    adb::RunLimits m_limits;
};

namespace launchapp {

enum class Platform { Windows, Other };

// The companion app's installation file.
inline constexpr char kApkFileName[] = "dellivorn.apk";

// The folders the installation file is looked for in, in order, with the platform's separators and
// without repeats: on Windows first the fixed folder benches were set up with
// (C:\Users\ornel\Downloads), then the current user's Downloads folder, then the program's own
// folder (where an IT department can put it with the program); elsewhere the fixed folder
// means nothing (adb would take it as a relative name full of backslashes), so the user's
// Downloads folder and the program's folder. An empty folder (none known) is left out.
QStringList companionApkFolders(Platform platform, const QString &downloadFolder, const QString &programFolder);

// The installation file's path in one of those folders, with the platform's separators.
QString apkPathIn(Platform platform, const QString &folder);

// The first of `folders` that holds the file, as the file's path; "" when none does.
// `isFile` tells whether a path is a file (the disk is asked on a worker).
QString firstCompanionApk(Platform platform, const QStringList &folders,
                          const std::function<bool(const QString &)> &isFile);

// The launch's result when no folder holds the file (adb install is not run):
// "Installation failed: dellivorn.apk not found; looked in: " and the folders joined by "; ".
QString apkNotFoundResult(const QStringList &folders);

// The arguments of the install command for one phone.
QStringList installArguments(const QString &serial, const QString &apkPath);

// How a launch went, read from the text launchApplication gives.
enum class Outcome { Started, InstallFailed, StartFailed, AppFileMissing };
struct LaunchOutcome {
    Outcome outcome = Outcome::Started;
    // What adb or the phone said went wrong, one line ("" when started); for AppFileMissing
    // the folders looked in, joined by "; ".
    QString reason;
    bool operator==(const LaunchOutcome &) const = default;
};
// "Installation failed: dellivorn.apk not found; looked in: C:\Users\pat\Downloads; D:\Bench"
// -> AppFileMissing with "C:\Users\pat\Downloads; D:\Bench";
// "Installation failed: adb: failed to stat C:\...\dellivorn.apk: No such file or directory\n"
// -> InstallFailed; "Launch failed: ..." -> StartFailed; the start's own output when the phone's
// activity manager refused ("Error: Activity class {...} does not exist.") -> StartFailed;
// anything else -> Started.
LaunchOutcome outcomeOf(const QString &result);
inline constexpr qsizetype kReasonLength = 200;
// The folders looked in are the bench's own text, kept whole up to this.
inline constexpr qsizetype kFoldersLength = 2000;
// The first line of text that is not blank, trimmed, control characters dropped, at most
// `limit` characters (an ellipsis marks a cut).
QString oneLineReason(const QString &text, qsizetype limit = kReasonLength);

} // namespace launchapp
