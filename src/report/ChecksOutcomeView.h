// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QFont>
#include <QObject>
#include <QVariant>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

// The checks' outcome line for the pages (see ChecksOutcome.h): the card under "Testing
// complete" (its run), the report page under its title (the phone's results file).
class ChecksOutcomeView : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChecksOutcome)
    QML_SINGLETON

public:
    using QObject::QObject;

    // The checks' summary, {checks, failed}: from a HardwareCheckList, or a list of objects
    // given from QML.
    Q_INVOKABLE static QVariantMap summary(const QVariant &results);
    // The line for a summary, in at most `lines` lines of `width` in `font` (broken at word
    // boundaries): {kind ("" for none, "passed", "failed"), text, color}. The language is an
    // argument so a binding follows the selector.
    Q_INVOKABLE static QVariantMap line(const QVariantMap &summary, const QString &languageCode, const QFont &font,
                                        qreal width, int lines = 1);
};
