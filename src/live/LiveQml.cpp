/*
 * Makes the bench's live types known to QML as module Bench 1.0: a page may create HomePageState
 * itself, but only use the card list and cards it hands out.
 */
#include "LiveQml.h"

#include "DeviceCardState.h"
#include "HomePageState.h"

#include <QQmlEngine>

void registerLiveQmlTypes()
{
    qmlRegisterType<HomePageState>("Bench", 1, 0, "HomePageState");
    qmlRegisterUncreatableType<DeviceCardList>("Bench", 1, 0, "DeviceCardList",
                                               QStringLiteral("The home page owns its device list"));
    qmlRegisterUncreatableType<DeviceCardState>("Bench", 1, 0, "DeviceCardState",
                                                QStringLiteral("The home page creates one card state per device"));
}
