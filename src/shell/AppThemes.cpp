// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "AppThemes.h"

// Both builders copy this string, so it must be initialised before the first call to lightMode or
// darkMode. A call from another file's static initialiser may come too early, and the theme is not
// built again.
const QString AppThemes::kFontFamily =
    QStringLiteral("Poppins, \"Segoe UI\", Tahoma, Geneva, Verdana, sans-serif");

namespace {

// Sets the colours and the font; the text sizes keep the defaults from the class. The properties
// are CONSTANT and send no change signal, so everything must be set before the object is returned.
ThemeDefinition *buildLight()
{
    auto *t = new ThemeDefinition;
    t->dark = false;
    // fromRgba reads 0xAARRGGBB and keeps the alpha, which fromRgb would drop: FF is opaque.
    t->primary = QColor::fromRgba(0xFF4CAF50);
    t->onPrimary = QColor::fromRgba(0xFFFFFFFF);
    t->secondary = QColor::fromRgba(0xFF00796B);
    t->onSecondary = QColor::fromRgba(0xFFFFFFFF);
    t->error = QColor::fromRgba(0xFFF44336);
    t->onError = QColor::fromRgba(0xFFFFFFFF);
    t->surface = QColor::fromRgba(0xFFFFFFFF);
    t->onSurface = QColor::fromRgba(0xFF000000);
    t->background = QColor::fromRgba(0xFFE8F5E9);
    t->onBackground = QColor::fromRgba(0xFF000000);
    t->pageBackground = QColor::fromRgba(0xFFE8F5E9);
    t->appBarBackground = QColor::fromRgba(0xFFFFFFFF);
    t->appBarIcon = QColor::fromRgba(0xFF4CAF50);
    t->appBarTitleColor = QColor::fromRgba(0xFF000000);
    t->drawerBackground = QColor::fromRgba(0xFF00796B);
    t->buttonColor = QColor::fromRgba(0xFF4CAF50);
    t->largeTitleColor = QColor::fromRgba(0xFF000000);
    t->mediumTitleColor = QColor::fromRgba(0xFF000000);
    // Alpha DD is 221 of 255, black at about 87%, so the surface behind shows through slightly.
    t->mediumBodyColor = QColor::fromRgba(0xDD000000);
    t->smallBodyColor = QColor::fromRgba(0xFF000000);
    t->fontFamily = AppThemes::kFontFamily;
    return t;
}

// Primary, secondary, drawer and button colours match the light look; a change to one of them
// belongs in both builders.
ThemeDefinition *buildDark()
{
    auto *t = new ThemeDefinition;
    t->dark = true;
    t->primary = QColor::fromRgba(0xFF4CAF50);
    t->onPrimary = QColor::fromRgba(0xFF000000);
    t->secondary = QColor::fromRgba(0xFF00796B);
    t->onSecondary = QColor::fromRgba(0xFFFFFFFF);
    t->error = QColor::fromRgba(0xFFFF5252);
    t->onError = QColor::fromRgba(0xFFFFFFFF);
    t->surface = QColor::fromRgba(0xFF303030);
    t->onSurface = QColor::fromRgba(0xFFFFFFFF);
    t->background = QColor::fromRgba(0xFF303030);
    t->onBackground = QColor::fromRgba(0xFFFFFFFF);
    t->pageBackground = QColor::fromRgba(0xFF303030);
    t->appBarBackground = QColor::fromRgba(0xFF303030);
    t->appBarIcon = QColor::fromRgba(0xFF4CAF50);
    t->appBarTitleColor = QColor::fromRgba(0xFFFFFFFF);
    t->drawerBackground = QColor::fromRgba(0xFF00796B);
    t->buttonColor = QColor::fromRgba(0xFF4CAF50);
    t->largeTitleColor = QColor::fromRgba(0xFFFFFFFF);
    t->mediumTitleColor = QColor::fromRgba(0xFFFFFFFF);
    // Alpha B3 is 179 of 255, white at about 70%.
    t->mediumBodyColor = QColor::fromRgba(0xB3FFFFFF);
    t->smallBodyColor = QColor::fromRgba(0xFFFFFFFF);
    t->fontFamily = AppThemes::kFontFamily;
    return t;
}

} // namespace

const ThemeDefinition &AppThemes::lightMode()
{
    // The language runs this initialiser once, even with concurrent first calls. The object is not
    // deleted here, so references stay valid until the process ends.
    static const ThemeDefinition *theme = buildLight();
    return *theme;
}

const ThemeDefinition &AppThemes::darkMode()
{
    static const ThemeDefinition *theme = buildDark();
    return *theme;
}

AppThemes *AppThemes::instance()
{
    // Has no parent; create() marks it C++-owned, so a QML engine shutting down leaves it alive
    // for the others.
    static AppThemes *themes = new AppThemes;
    return themes;
}
