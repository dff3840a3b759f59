// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "MyAppState.h"

#include "DeviceCardState.h"
#include "LaunchProblems.h"
#include "ChecksOutcome.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QQmlEngine>

// _locale is declared before m_texts, so it already holds kEnglishUS when the lookup reads it;
// with the two members swapped, the lookup would read a locale not yet constructed.
MyAppState::MyAppState(QObject *parent)
    : QObject(parent), m_texts(lookupAppLocalizations(_locale))
{
}

// The body runs before the vector frees its translators, so each is uninstalled while it still
// exists.
MyAppState::~MyAppState()
{
    for (auto &translator : m_toolkitTranslators)
        QCoreApplication::removeTranslator(translator.get());
}

MyAppState *MyAppState::instance()
{
    static MyAppState *state = new MyAppState(nullptr);
    return state;
}

void MyAppState::setEngine(QQmlEngine *engine)
{
    // Kept in a QPointer, which turns null once the engine is destroyed: in main the engine is a
    // local of runBench, and this object outlives it.
    m_engine = engine;
}

QString MyAppState::cardNeed(int need, const QString &detail, const QString &) const
{
    QString text;
    switch (DeviceCardState::Need(need)) {
    case DeviceCardState::None:
        return QString();
    case DeviceCardState::AcceptDebugging:
        return m_texts->acceptDebugging();
    case DeviceCardState::Reconnect:
        return m_texts->reconnectPhone();
    case DeviceCardState::NotReady:
        text = m_texts->phoneNotReady();
        break;
    case DeviceCardState::InstallFailed:
    case DeviceCardState::StartFailed:
        // The flag tells the two failures apart: true for InstallFailed, false for StartFailed.
        return launchproblem::problemSentence(launchproblem::readProblem(detail), need == DeviceCardState::InstallFailed,
                                              *m_texts);
    case DeviceCardState::AppFileMissing:
        // The folders looked in are the detail; the sentence names them.
        return launchproblem::problemSentence({launchproblem::Problem::ApkNotFound, detail, false}, true, *m_texts);
    }
    // For NotReady with the detail "offline" this gives the not-ready text followed by ":
    // offline"; without a detail the text stands alone.
    return detail.isEmpty() ? text : text + QStringLiteral(": ") + detail;
}

QString MyAppState::cardNeedWords(int need, const QString &detail, const QString &) const
{
    if (need != DeviceCardState::InstallFailed && need != DeviceCardState::StartFailed)
        return QString();
    return launchproblem::readProblem(detail).adbWords ? detail : QString();
}

QString MyAppState::cardName(const QString &title, const QString &serial, const QString &) const
{
    return m_texts->cardName(title, serial);
}

QString MyAppState::cardDescription(int need, const QString &needDetail, bool complete, const QString &progressLabel,
                                    const QVariantMap &summary, const QString &languageCode) const
{
    // A need wins over any run, so a phone that failed half-way is described by what to do about
    // it, not by its progress.
    if (need != DeviceCardState::None)
        return cardNeed(need, needDetail, languageCode);
    if (!complete)
        return m_texts->cardTesting(progressLabel);
    // A key absent from the map reads as 0 checks or an empty list of failures.
    const checks::Summary run{summary.value(QStringLiteral("checks")).toInt(),
                             summary.value(QStringLiteral("failed")).toStringList()};
    // Read aloud, the whole outcome: every failed check is named.
    const report::OutcomeLine outcome = report::outcomeLine(run, _locale.languageCode, [](const QString &) { return true; });
    return outcome.text.isEmpty() ? m_texts->cardComplete() : m_texts->cardComplete() + QStringLiteral(". ") + outcome.text;
}

void MyAppState::_toggleTheme()
{
    _isDarkMode = !_isDarkMode;
    emit themeChanged();
}

void MyAppState::_setLocale(const AppLocale &locale)
{
    // Only a supported language ever reaches the frame; anything else keeps the current one.
    if (!isSupported(locale) || locale == _locale)
        return;
    _locale = locale;
    // This frees the former text set, so a reference taken from texts() must not be kept across a
    // change of language. The signal comes last, when bindings that read again find the new texts.
    m_texts = lookupAppLocalizations(_locale);
    installToolkitTranslations();
    emit localeChanged();
}

void MyAppState::installToolkitTranslations()
{
    // The former catalogues go first: English installs none, so after Spanish they would otherwise
    // stay in effect.
    for (auto &translator : m_toolkitTranslators)
        QCoreApplication::removeTranslator(translator.get());
    m_toolkitTranslators.clear();

    if (_locale.languageCode != QLatin1String("en")) {
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        const QLocale qtLocale(_locale.name());
        for (const char *catalogue : {"qtbase", "qtdeclarative"}) {
            auto translator = std::make_unique<QTranslator>();
            if (translator->load(qtLocale, QString::fromLatin1(catalogue), QStringLiteral("_"), folder)) {
                // Installing takes no ownership; the vector keeps the translator alive. One that
                // fails to load is freed at the end of its turn, and Qt's built-in English remains
                // for its texts.
                QCoreApplication::installTranslator(translator.get());
                m_toolkitTranslators.push_back(std::move(translator));
            }
        }
    }
    if (m_engine)
        m_engine->retranslate();
}
