#include "ReportQml.h"

#include "DeviceReport.h"

#include <QQmlEngine>

void registerReportQmlTypes()
{
    qmlRegisterType<DeviceReport>("Bench", 1, 0, "DeviceReport");
}
