// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "HomePageTesting.h"

#include "HomePageState.h"

#include <QQmlEngine>

void HomePageTesting::showDevices(HomePageState *state, const QVariantList &devices)
{
    const QString idKey = QStringLiteral("id");
    QList<DeviceProperties> shown;
    for (const QVariant &device : devices) {
        const QVariantMap map = device.toMap();
        DeviceProperties properties;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            if (it.key() != idKey)
                properties.insert(it.key(), it.value().toString());
        // The refresh adds the id last.
        properties.insert(idKey, map.value(idKey).toString());
        shown.append(properties);
    }
    state->devices()->update(shown);
}

void registerHomePageTestingQmlTypes()
{
    qmlRegisterSingletonType<HomePageTesting>("Bench", 1, 0, "HomePageTesting",
                                              [](QQmlEngine *, QJSEngine *) { return new HomePageTesting; });
}
