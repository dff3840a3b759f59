// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QColor>
#include <QJSEngine>
#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

class QQmlEngine;

// One complete look of the bench. Read-only once built.
class ThemeDefinition : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Themes are built by AppThemes")
    Q_PROPERTY(bool dark MEMBER dark CONSTANT)
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary CONSTANT)
    Q_PROPERTY(QColor secondary MEMBER secondary CONSTANT)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary CONSTANT)
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
    Q_PROPERTY(QColor onError MEMBER onError CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor onSurface MEMBER onSurface CONSTANT)
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor onBackground MEMBER onBackground CONSTANT)
    Q_PROPERTY(QColor pageBackground MEMBER pageBackground CONSTANT)
    Q_PROPERTY(QColor appBarBackground MEMBER appBarBackground CONSTANT)
    Q_PROPERTY(QColor appBarIcon MEMBER appBarIcon CONSTANT)
    Q_PROPERTY(QColor appBarTitleColor MEMBER appBarTitleColor CONSTANT)
    Q_PROPERTY(int appBarTitleSize MEMBER appBarTitleSize CONSTANT)
    Q_PROPERTY(QColor drawerBackground MEMBER drawerBackground CONSTANT)
    Q_PROPERTY(QColor buttonColor MEMBER buttonColor CONSTANT)
    Q_PROPERTY(QColor largeTitleColor MEMBER largeTitleColor CONSTANT)
    Q_PROPERTY(int largeTitleSize MEMBER largeTitleSize CONSTANT)
    Q_PROPERTY(QColor mediumTitleColor MEMBER mediumTitleColor CONSTANT)
    Q_PROPERTY(int mediumTitleSize MEMBER mediumTitleSize CONSTANT)
    Q_PROPERTY(QColor mediumBodyColor MEMBER mediumBodyColor CONSTANT)
    Q_PROPERTY(int mediumBodySize MEMBER mediumBodySize CONSTANT)
    Q_PROPERTY(QColor smallBodyColor MEMBER smallBodyColor CONSTANT)
    Q_PROPERTY(int smallBodySize MEMBER smallBodySize CONSTANT)
    Q_PROPERTY(QString fontFamily MEMBER fontFamily CONSTANT)

public:
    using QObject::QObject;

    bool dark = false;
    QColor primary, onPrimary, secondary, onSecondary, error, onError;
    QColor surface, onSurface, background, onBackground;
    QColor pageBackground, appBarBackground, appBarIcon, appBarTitleColor, drawerBackground;
    QColor buttonColor;
    QColor largeTitleColor, mediumTitleColor, mediumBodyColor, smallBodyColor;
    // Bold: the app-bar title and the medium title; the other roles have normal weight.
    int appBarTitleSize = 24;
    int largeTitleSize = 24;
    int mediumTitleSize = 22;
    int mediumBodySize = 18;
    int smallBodySize = 13;
    QString fontFamily;
};

// The two looks of the bench, built once at first use and shared by every reader.
class AppThemes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(ThemeDefinition *lightMode READ lightModeObject CONSTANT)
    Q_PROPERTY(ThemeDefinition *darkMode READ darkModeObject CONSTANT)

public:
    // One family name that happens to contain commas and quotation marks.
    static const QString kFontFamily;

    static const ThemeDefinition &lightMode();
    static const ThemeDefinition &darkMode();

    static AppThemes *instance();
    // Every engine gets the one instance, which stays C++'s to delete.
    static AppThemes *create(QQmlEngine *, QJSEngine *)
    {
        QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
        return instance();
    }

private:
    using QObject::QObject;
    ThemeDefinition *lightModeObject() const { return const_cast<ThemeDefinition *>(&lightMode()); }
    ThemeDefinition *darkModeObject() const { return const_cast<ThemeDefinition *>(&darkMode()); }
};
