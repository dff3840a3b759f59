// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "HomePageTesting.h"

#include "HomePageState.h"
#include "LogCat.h"

#include <QQmlEngine>

// Drives the home page's state directly, standing in for the probes, the tracker and the follower.
// Devices have to be shown first: the other setters look up a card by ID and do nothing if there
// is none. showDevices() makes the grid match the given list: it drops cards not listed, shows the
// rest and then arranges them in list order.
void HomePageTesting::showDevices(HomePageState *state, const QVariantList &devices)
{
    const QString idKey = QStringLiteral("id");
    QList<DeviceProperties> shown;
    QStringList order;
    for (const QVariant &device : devices) {
        const QVariantMap map = device.toMap();
        DeviceProperties properties;
        // The id is skipped so that it is inserted once, after all other properties.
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

void HomePageTesting::setPhoneState(HomePageState *state, const QString &id, const QString &phoneState)
{
    if (DeviceCardState *card = state->devices()->cardFor(id))
        card->setPhoneState(phoneState);
}

void HomePageTesting::setLaunchProblem(HomePageState *state, const QString &id, int need, const QString &reason)
{
    if (DeviceCardState *card = state->devices()->cardFor(id))
        card->setLaunchProblem(card::Need(need), reason);
}

void HomePageTesting::completeRun(HomePageState *state, const QString &id, const QString &resultsJson)
{
    DeviceCardState *card = state->devices()->cardFor(id);
    if (!card)
        return;
    // The card is started before any progress is sent, as in a launched run.
    card->start();
    auto results = std::make_shared<TestResultList>();
    for (const TestResult &result : nlohmann::ordered_json::parse(resultsJson.toStdString()))
        results->push_back(result);
    // The results are stored before 100 is sent, so that they are there for whatever reacts to the
    // progress.
    LogCat::testResults.insert(id, results);
    LogCat::getProgressStream(id)->send(100);
}

QRect HomePageTesting::frameGeometry(QWindow *window) const
{
    // A null window gives an empty rectangle.
    return window ? window->frameGeometry() : QRect();
}

void registerHomePageTestingQmlTypes()
{
    // The QML engine owns the returned object and deletes it.
    qmlRegisterSingletonType<HomePageTesting>("Bench", 1, 0, "HomePageTesting",
                                              [](QQmlEngine *, QJSEngine *) { return new HomePageTesting; });
}
