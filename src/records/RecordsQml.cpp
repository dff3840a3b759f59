/*
 * Makes the list page's types and the shared card style available to QML as "Bench" 1.0; call it
 * before loading QML that imports them.
 */
#include "RecordsQml.h"

#include "CardFStyle.h"
#include "DeviceListPageState.h"
#include "DeviceRecordListModel.h"
#include "HardwareCheck.h"

#include <QQmlEngine>

void registerRecordsQmlTypes()
{
    qRegisterMetaType<HardwareCheckList>();
    qmlRegisterType<DeviceListPageState>("Bench", 1, 0, "DeviceListPageState");
    qmlRegisterUncreatableType<DeviceRecordListModel>("Bench", 1, 0, "DeviceRecordListModel",
                                                      QStringLiteral("The list page state owns its records"));
    // Static because the registration keeps a pointer to it, not a copy.
    static CardFStyle cardStyle;
    qmlRegisterSingletonInstance("Bench", 1, 0, "CardFStyle", &cardStyle);
}
