// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ProcessRunner.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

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

// Where the companion app's installation file lies on this PC. Windows benches keep it at a
// fixed path; elsewhere that path means nothing (adb would take it as a relative name full of
// backslashes), so the same file is looked for in the user's own Downloads folder.
QString companionApkPath(Platform platform, const QString &downloadFolder);

// The arguments of the install command for one phone.
QStringList installArguments(const QString &serial, const QString &apkPath);

// How a launch went, read from the text launchApplication gives.
enum class Outcome { Started, InstallFailed, StartFailed };
struct LaunchOutcome {
    Outcome outcome = Outcome::Started;
    // What adb or the phone said went wrong, one line ("" when started).
    QString reason;
    bool operator==(const LaunchOutcome &) const = default;
};
// "Installation failed: adb: failed to stat C:\...\dellivorn.apk: No such file or directory\n"
// -> InstallFailed; "Launch failed: ..." -> StartFailed; the start's own output when the phone's
// activity manager refused ("Error: Activity class {...} does not exist.") -> StartFailed;
// anything else -> Started.
LaunchOutcome outcomeOf(const QString &result);
// The first line of text that is not blank, trimmed, control characters dropped, at most
// kReasonLength characters (an ellipsis marks a cut).
QString oneLineReason(const QString &text);
inline constexpr qsizetype kReasonLength = 200;

} // namespace launchapp
