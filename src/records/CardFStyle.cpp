// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "CardFStyle.h"

QRgb cardFColor(const QString &colorName)
{
    const QString key = colorName.toLower();
    if (key == QLatin1String("red"))
        return 0xFFFF7452;
    if (key == QLatin1String("yellow"))
        return 0xFF2684FF;
    if (key == QLatin1String("blue"))
        return 0xFF57D9A3;
    // Unknown and empty keys end here, so a caller gets an opaque colour for whatever text it
    // passes.
    return 0xFFFFC400;
}
