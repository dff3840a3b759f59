// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QObject>
#include <QVariantList>

class HomePageState;

// Lets the page tests draw the home page's grid without adb: shows property maps (each with
// its "id") on a page's state as a completed refresh would, launching nothing.
class HomePageTesting : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE void showDevices(HomePageState *state, const QVariantList &devices);
};

// Makes HomePageTesting a singleton of the import "Bench".
void registerHomePageTestingQmlTypes();
