#include "HomePageTesting.h"

#include "HomePageState.h"

#include <QQmlEngine>

void HomePageTesting::showDevices(HomePageState *state, const QVariantList &devices)
{
    const QString idKey = QStringLiteral("id");
    QList<DeviceProperties> shown;
    QStringList order;
    for (const QVariant &device : devices) {
        const QVariantMap map = device.toMap();
        DeviceProperties properties;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            if (it.key() != idKey)
                properties.insert(it.key(), it.value().toString());
        // The probe's map gets the id last.
        properties.insert(idKey, map.value(idKey).toString());
        shown.append(properties);
        order.append(map.value(idKey).toString());
    }
    for (const QString &id : state->devices()->ids())
        if (!order.contains(id))
            state->devices()->remove(id);
    for (const DeviceProperties &properties : std::as_const(shown))
        state->devices()->show(properties, order);
    state->devices()->arrange(order);
}

void registerHomePageTestingQmlTypes()
{
    qmlRegisterSingletonType<HomePageTesting>("Bench", 1, 0, "HomePageTesting",
                                              [](QQmlEngine *, QJSEngine *) { return new HomePageTesting; });
}
