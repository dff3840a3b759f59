/*
 * Offers the application state and the themes to QML as singletons of Bench 1.0, with
 * ThemeDefinition as a type pages can name but not create.
 */
#include "ShellQml.h"

#include "AppThemes.h"
#include "MyAppState.h"

#include <QQmlEngine>

void registerShellQmlTypes()
{
    qmlRegisterSingletonInstance("Bench", 1, 0, "AppState", MyAppState::instance());
    qmlRegisterSingletonInstance("Bench", 1, 0, "AppThemes", AppThemes::instance());
    qmlRegisterUncreatableType<ThemeDefinition>("Bench", 1, 0, "ThemeDefinition",
                                                QStringLiteral("Themes are built by AppThemes"));
}
