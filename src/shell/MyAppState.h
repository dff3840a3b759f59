// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "AppLocalizations.h"

#include <QJSEngine>
#include <QObject>
#include <QPointer>
#include <QTranslator>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>
#include <memory>
#include <vector>

class QQmlEngine;

// The only state every page shares: the dark-theme flag and the locale in effect,
// with the text set of that locale. Nothing of it is saved between runs.
class MyAppState : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(AppState)
    QML_SINGLETON
    Q_PROPERTY(bool isDarkMode READ isDarkMode NOTIFY themeChanged)
    Q_PROPERTY(QString languageCode READ languageCode NOTIFY localeChanged)
    Q_PROPERTY(QString countryCode READ countryCode NOTIFY localeChanged)
    Q_PROPERTY(QString connectedDevices READ connectedDevices NOTIFY localeChanged)
    Q_PROPERTY(QString waitingForDevice READ waitingForDevice NOTIFY localeChanged)
    Q_PROPERTY(QString listOfAllDevices READ listOfAllDevices NOTIFY localeChanged)
    Q_PROPERTY(QString allItems READ allItems NOTIFY localeChanged)
    Q_PROPERTY(QString outOfStock READ outOfStock NOTIFY localeChanged)
    Q_PROPERTY(QString stockLimited READ stockLimited NOTIFY localeChanged)
    Q_PROPERTY(QString otherStocks READ otherStocks NOTIFY localeChanged)
    Q_PROPERTY(QString completed READ completed NOTIFY localeChanged)
    Q_PROPERTY(QString adbNotFound READ adbNotFound NOTIFY localeChanged)
    // The tooltips and accessible names of the icon-only buttons.
    Q_PROPERTY(QString switchTheme READ switchTheme NOTIFY localeChanged)
    Q_PROPERTY(QString deleteRecord READ deleteRecord NOTIFY localeChanged)
    Q_PROPERTY(QString chooseLanguage READ chooseLanguage NOTIFY localeChanged)
    // Accessible names of controls whose text alone says too little, or is fixed in English.
    Q_PROPERTY(QString back READ back NOTIFY localeChanged)
    Q_PROPERTY(QString searchPhones READ searchPhones NOTIFY localeChanged)
    Q_PROPERTY(QString viewDetails READ viewDetails NOTIFY localeChanged)
    Q_PROPERTY(QString phoneCards READ phoneCards NOTIFY localeChanged)
    Q_PROPERTY(QString testedPhones READ testedPhones NOTIFY localeChanged)

public:
    // No default constructor: the QML engine of Qt 6.4 would use it in place of create() and
    // make an AppState of its own, which C++ (the engine's translations, say) never sees.
    explicit MyAppState(QObject *parent);
    ~MyAppState() override;

    static MyAppState *instance();
    // Every engine gets the one instance, which stays C++'s to delete.
    static MyAppState *create(QQmlEngine *, QJSEngine *)
    {
        QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
        return instance();
    }

    // The engine whose toolkit texts follow the locale (Qt's own Spanish translations).
    void setEngine(QQmlEngine *engine);

    bool isDarkMode() const { return _isDarkMode; }
    AppLocale locale() const { return _locale; }
    QString languageCode() const { return _locale.languageCode; }
    QString countryCode() const { return _locale.countryCode; }
    const AppLocalizations &texts() const { return *m_texts; }

    QString connectedDevices() const { return m_texts->connectedDevices(); }
    QString waitingForDevice() const { return m_texts->waitingForDevice(); }
    QString listOfAllDevices() const { return m_texts->listOfAllDevices(); }
    QString allItems() const { return m_texts->allItems(); }
    QString outOfStock() const { return m_texts->outOfStock(); }
    QString stockLimited() const { return m_texts->stockLimited(); }
    QString otherStocks() const { return m_texts->otherStocks(); }
    QString completed() const { return m_texts->completed(); }
    QString adbNotFound() const { return m_texts->adbNotFound(); }
    QString switchTheme() const { return m_texts->switchTheme(); }
    QString deleteRecord() const { return m_texts->deleteRecord(); }
    QString chooseLanguage() const { return m_texts->chooseLanguage(); }
    QString back() const { return m_texts->back(); }
    QString searchPhones() const { return m_texts->searchPhones(); }
    QString viewDetails() const { return m_texts->viewDetails(); }
    QString phoneCards() const { return m_texts->phoneCards(); }
    QString testedPhones() const { return m_texts->testedPhones(); }
    // What a card says its phone needs (DeviceCardState::Need and its detail), in the language
    // in effect; "" for nothing. A failed install or start reads as what to do about it. The
    // language is an argument so a binding follows the selector.
    Q_INVOKABLE QString cardNeed(int need, const QString &detail, const QString &languageCode) const;
    // adb's own words about a failed install or start, shown small below cardNeed's sentence;
    // "" for every other need, and when the sentence already says it all.
    Q_INVOKABLE QString cardNeedWords(int need, const QString &detail, const QString &languageCode) const;

    // What a screen reader says of a card: its name (the title and serial number it shows)
    // and its description (what the phone needs, the run under way, or the completed run's
    // whole outcome, never cut as the card's two lines are). `summary` is RunOutcome.summary's.
    Q_INVOKABLE QString cardName(const QString &title, const QString &serial, const QString &languageCode) const;
    Q_INVOKABLE QString cardDescription(int need, const QString &needDetail, bool complete, const QString &progressLabel,
                                        const QVariantMap &summary, const QString &languageCode) const;

    // Flips light and dark.
    Q_INVOKABLE void toggleTheme() { _toggleTheme(); }
    // The language selector's entry: ("en", "US") or ("es", "ES").
    Q_INVOKABLE void setLocale(const QString &languageCode, const QString &countryCode)
    {
        _setLocale(AppLocale{languageCode, countryCode});
    }

    // _toggleTheme, _setLocale, _isDarkMode and _locale keep a leading underscore, unlike the
    // m_ members: they are the names the rest of the bench's documentation uses.
    void _toggleTheme();
    void _setLocale(const AppLocale &locale);

signals:
    void themeChanged();
    void localeChanged();

private:
    void installToolkitTranslations();

    bool _isDarkMode = false;
    AppLocale _locale = kEnglishUS;
    std::unique_ptr<AppLocalizations> m_texts;
    std::vector<std::unique_ptr<QTranslator>> m_toolkitTranslators;
    QPointer<QQmlEngine> m_engine;
};
