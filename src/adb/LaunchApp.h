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

} // namespace launchapp
