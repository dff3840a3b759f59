#pragma once

#include <QColor>
#include <QObject>
#include <QString>

// The background of a summary card by its colour key. The key is lower-cased first;
// the keys do not name the hue they give: "red" 0xFFFF7452, "yellow" 0xFF2684FF,
// "blue" 0xFF57D9A3, any other key (the list page's "green" too) 0xFFFFC400.
QRgb cardFColor(const QString &colorName);

// Gives QML the card colours (singleton "CardFStyle" of the import "Bench").
class CardFStyle : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    Q_INVOKABLE QColor color(const QString &colorName) const { return QColor::fromRgba(cardFColor(colorName)); }
};
