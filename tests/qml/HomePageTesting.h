// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QObject>
#include <QRect>
#include <QWindow>
#include <QVariantList>

class HomePageState;

// Lets the page tests draw the home page's grid without adb: shows property maps (each with
// its "id") on a page's state as finished probes would, launching nothing.
class HomePageTesting : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE void showDevices(HomePageState *state, const QVariantList &devices);
    // What the tracker and a launch would tell a shown card.
    Q_INVOKABLE void setPhoneState(HomePageState *state, const QString &id, const QString &phoneState);
    Q_INVOKABLE void setLaunchProblem(HomePageState *state, const QString &id, int need, const QString &reason);
    // A run launched on a shown card and completed with these results (a JSON array of result
    // objects), as the follower would report it.
    Q_INVOKABLE void completeRun(HomePageState *state, const QString &id, const QString &resultsJson);
    // The window with the window manager's frame around it.
    Q_INVOKABLE QRect frameGeometry(QWindow *window) const;
};

// Makes HomePageTesting a singleton of the import "Bench".
void registerHomePageTestingQmlTypes();
