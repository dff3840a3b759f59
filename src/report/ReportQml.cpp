/*
 * Registers the report's classes with QML under Bench 1.0, one creatable and one a singleton, so
 * it must run before QML importing them is loaded.
 */
#include "ReportQml.h"

#include "DeviceReport.h"
#include "FileDialogFallback.h"

#include <QQmlEngine>

void registerReportQmlTypes()
{
    qmlRegisterType<DeviceReport>("Bench", 1, 0, "DeviceReport");
    qmlRegisterSingletonType<FileDialogFallback>("Bench", 1, 0, "FileDialogFallback",
                                                 [](QQmlEngine *, QJSEngine *) -> QObject * {
                                                     return new FileDialogFallback;
                                                 });
}
