// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QColor>
#include <QJSEngine>
#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

class QQmlEngine;

// The background of a summary card by its colour key. The key is lower-cased first;
// the keys do not name the hue they give: "red" 0xFFFF7452, "yellow" 0xFF2684FF,
// "blue" 0xFF57D9A3, any other key (the list page's "green" too) 0xFFFFC400.
QRgb cardFColor(const QString &colorName);

// Gives QML the card colours (singleton "CardFStyle" of the import "Bench").
class CardFStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // One instance for the process, shared by every engine and deleted by none.
    static CardFStyle *create(QQmlEngine *, QJSEngine *)
    {
        static CardFStyle style;
        QJSEngine::setObjectOwnership(&style, QJSEngine::CppOwnership);
        return &style;
    }

    Q_INVOKABLE QColor color(const QString &colorName) const { return QColor::fromRgba(cardFColor(colorName)); }
};
