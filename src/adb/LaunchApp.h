#pragma once

#include <QCoroTask>
#include <QString>

// Makes sure the companion test app is on the phone and starts its test screen.
class LaunchApp {
public:
    // A text that says how it went; throws adb::ProcessStartError when adb cannot start.
    QCoro::Task<QString> launchApplication(QString serial);
};
