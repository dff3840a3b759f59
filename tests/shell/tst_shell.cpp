// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "AppLocalizations.h"
#include "AppThemes.h"
#include "DeviceCardState.h"
#include "MyAppState.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

// Checks the shell's languages, its two looks and the wording of a device card, through the free
// localization functions, the AppThemes tables and MyAppState. A slot ending in _data fills a
// table, and Qt Test runs the slot of the matching name once per row. A test that needs a
// MyAppState builds its own, so it starts from the light look and US English whatever ran before
// it. Qt's installed translations belong to the application object and not to one state, so the
// locale test also looks texts up through QCoreApplication and ends in English.
class TestShell : public QObject {
    Q_OBJECT

private slots:
    void supportedLocales_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("country");
        QTest::addColumn<bool>("supported");
        QTest::newRow("en_US") << "en" << "US" << true;
        QTest::newRow("es_ES") << "es" << "ES" << true;
        // The es_MX and en_GB rows show that another country with a supported language is accepted
        // too.
        QTest::newRow("es_MX") << "es" << "MX" << true;
        QTest::newRow("en_GB") << "en" << "GB" << true;
        QTest::newRow("fr_FR") << "fr" << "FR" << false;
        // An empty language must not fall back to a default; it counts as unsupported.
        QTest::newRow("empty") << "" << "" << false;
    }
    void supportedLocales()
    {
        QFETCH(QString, language);
        QFETCH(QString, country);
        QFETCH(bool, supported);
        QCOMPARE(isSupported({language, country}), supported);
    }

    // A regional variant gets the texts of its language: es_MX yields the Spanish set and en_GB
    // the English one.
    void lookupGivesTheLanguagesSet()
    {
        QCOMPARE(lookupAppLocalizations({"es", "MX"})->connectedDevices(), QString("Dispositivos conectados"));
        QCOMPARE(lookupAppLocalizations({"en", "GB"})->otherStocks(), QString("other stocks"));
    }

    // The lookup reports an unsupported language by throwing, so a caller has to check isSupported
    // first or catch UnsupportedLocaleError. The whole message is compared, including the locale
    // joined as language, underscore, country: "fr" and "FR" give "fr_FR".
    void lookupRefusesOtherLanguages()
    {
        try {
            lookupAppLocalizations({"fr", "FR"});
            // Reached only when the lookup returned normally. QFAIL then records the failure, so a
            // missing exception can't pass unnoticed.
            QFAIL("a French locale must be refused");
        } catch (const UnsupportedLocaleError &error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"fr_FR\". "
                                    "This is likely an issue with the localizations generation tool. "
                                    "Please report this problem together with the configuration of the "
                                    "text generator that was used."));
        }
    }

    void bothTextSets_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("English") << "en"
                                 << QStringList{"Connected Devices", "Waiting for device to be connected...",
                                                "List of All Devices", "All items", "Out of stock",
                                                "Stock limited", "other stocks", "completed"};
        QTest::newRow("Spanish") << "es"
                                 << QStringList{"Dispositivos conectados",
                                                "Esperando a que se conecte el dispositivo...",
                                                "Lista de todos los dispositivos", "Todos los dispositivos",
                                                "Agotado", "Stock limitado", "Otras acciones", "terminado"};
    }
    void bothTextSets()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, texts);
        // The country is left empty, so the language alone has to be enough to find the set.
        const auto set = lookupAppLocalizations({language, ""});
        // The order here must match the lists in the data slot, because the two lists are compared
        // position by position. A text added to one needs its counterpart at the same index in the
        // other.
        const QStringList actual{set->connectedDevices(), set->waitingForDevice(), set->listOfAllDevices(),
                                 set->allItems(),         set->outOfStock(),       set->stockLimited(),
                                 set->otherStocks(),      set->completed()};
        QCOMPARE(actual, texts);
    }

    void themesCarryTheirTable()
    {
        const ThemeDefinition &light = AppThemes::lightMode();
        const ThemeDefinition &dark = AppThemes::darkMode();
        // Shared by both looks.
        for (const ThemeDefinition *t : {&light, &dark}) {
            // rgba() packs a colour as 0xAARRGGBB, so 0xFF4CAF50 is fully opaque with red 76,
            // green 175 and blue 80.
            QCOMPARE(t->primary.rgba(), 0xFF4CAF50u);
            QCOMPARE(t->secondary.rgba(), 0xFF00796Bu);
            QCOMPARE(t->drawerBackground.rgba(), 0xFF00796Bu);
            QCOMPARE(t->appBarIcon.rgba(), 0xFF4CAF50u);
            QCOMPARE(t->fontFamily, QString("Poppins, \"Segoe UI\", Tahoma, Geneva, Verdana, sans-serif"));
            QCOMPARE(t->largeTitleSize, 24);
            QCOMPARE(t->mediumTitleSize, 22);
            QCOMPARE(t->mediumBodySize, 18);
            QCOMPARE(t->smallBodySize, 13);
        }
        QCOMPARE(light.onPrimary.rgba(), 0xFFFFFFFFu);
        QCOMPARE(dark.onPrimary.rgba(), 0xFF000000u);
        QCOMPARE(light.error.rgba(), 0xFFF44336u);
        QCOMPARE(dark.error.rgba(), 0xFFFF5252u);
        QCOMPARE(light.appBarBackground.rgba(), 0xFFFFFFFFu);
        QCOMPARE(dark.appBarBackground.rgba(), 0xFF303030u);
        QCOMPARE(light.background.rgba(), 0xFFE8F5E9u);
        QCOMPARE(dark.surface.rgba(), 0xFF303030u);
        // The body text colours are partly transparent: alpha 0xDD is 221 of 255, about 87% black,
        // and 0xB3 is 179 of 255, about 70% white. Comparing only the RGB part would miss a lost
        // alpha.
        QCOMPARE(light.mediumBodyColor.rgba(), 0xDD000000u);
        QCOMPARE(dark.mediumBodyColor.rgba(), 0xB3FFFFFFu);
        // Comparing addresses, not values, shows that a second call returns the same object, not
        // an equal copy.
        QVERIFY(&AppThemes::lightMode() == &light); // built once
    }

    void stateStartsLightAndEnglishAndToggles()
    {
        MyAppState state(nullptr);
        QVERIFY(!state.isDarkMode());
        QCOMPARE(state.locale(), kEnglishUS);
        QCOMPARE(state.waitingForDevice(), QString("Waiting for device to be connected..."));
        // The spy counts only signals emitted after this line, so it has to exist before the first
        // toggle. Two toggles return to the light look and must give two signals, one per change.
        QSignalSpy themeSpy(&state, &MyAppState::themeChanged);
        state.toggleTheme();
        QVERIFY(state.isDarkMode());
        state.toggleTheme();
        QVERIFY(!state.isDarkMode());
        QCOMPARE(themeSpy.count(), 2);
    }

    void localeSwitchesTextsAndToolkitTranslations()
    {
        MyAppState state(nullptr);
        QSignalSpy localeSpy(&state, &MyAppState::localeChanged);
        state.setLocale("en", "US"); // the locale in effect: nothing changes
        QCOMPARE(localeSpy.count(), 0);

        state.setLocale("es", "ES");
        // Still one in total: the earlier call with the current locale added nothing, and the real
        // change emitted once.
        QCOMPARE(localeSpy.count(), 1);
        QCOMPARE(state.connectedDevices(), QString("Dispositivos conectados"));
        QCOMPARE(state.completed(), QString("terminado"));
        // Qt's own control texts follow the locale.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Cancelar"));

        // Unlike lookupAppLocalizations, which throws for French, setLocale leaves the Spanish
        // locale in place.
        state.setLocale("fr", "FR"); // never offered; ignored
        QCOMPARE(state.locale(), kSpanishES);

        state.setLocale("en", "US");
        QCOMPARE(state.connectedDevices(), QString("Connected Devices"));
        // translate() returns its source text when no installed translator has an entry. A Spanish
        // translator left installed after the switch would still give "Cancelar" here.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Cancel"));
    }

    // What a screen reader says of a card: named by its phone, described by what it needs, the
    // run under way, or the whole outcome (every failed name, where the card's lines cut them).
    void cardIsNamedAndDescribed_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("need");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QVariantMap>("summary");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        const QVariantMap none;
        // A summary holds the number of checks and the names of the failed ones; an empty list of
        // names means that all passed. The total of 20 appears in none of the expected texts.
        const QVariantMap passed{{"checks", 20}, {"failed", QStringList()}};
        const QVariantMap failed{{"checks", 20}, {"failed", QStringList{"Speaker", "Earpiece", "Wi-Fi", "NFC"}}};
        // The title "Pixel " keeps its trailing space, hence the space before the comma in the
        // expected name.
        QTest::newRow("counting") << "en" << int(DeviceCardState::None) << false << none
                                  << "Pixel , serial number R58N12" << "Testing: 45/100";
        QTest::newRow("all passed") << "en" << int(DeviceCardState::None) << true << passed
                                    << "Pixel , serial number R58N12" << "Testing complete. All checks passed";
        // The 4 in the text matches the four names in the failed list, and the names are listed in
        // the same order.
        QTest::newRow("failed, every name")
            << "en" << int(DeviceCardState::None) << true << failed << "Pixel , serial number R58N12"
            << "Testing complete. 4 checks failed: Speaker, Earpiece, Wi-Fi, NFC";
        // The run is complete and has passed, yet only the need is described: a need takes
        // precedence over the outcome.
        QTest::newRow("a need before the outcome")
            << "en" << int(DeviceCardState::Reconnect) << true << passed << "Pixel , serial number R58N12"
            << "The phone is offline: reconnect it";
        QTest::newRow("Spanish, counting") << "es" << int(DeviceCardState::None) << false << none
                                           << "Pixel , número de serie R58N12" << "Prueba en curso: 45/100";
        QTest::newRow("Spanish, failed")
            << "es" << int(DeviceCardState::None) << true << failed << "Pixel , número de serie R58N12"
            << "Prueba terminada. 4 comprobaciones fallidas: Speaker, Earpiece, Wi-Fi, NFC";
        // A need also takes precedence over a run under way: the progress "45/100" is passed in
        // but left out of the text.
        QTest::newRow("Spanish, a need") << "es" << int(DeviceCardState::AcceptDebugging) << false << none
                                         << "Pixel , número de serie R58N12"
                                         << "Acepte la depuración USB en el teléfono";
    }
    void cardIsNamedAndDescribed()
    {
        QFETCH(QString, language);
        QFETCH(int, need);
        QFETCH(bool, complete);
        QFETCH(QVariantMap, summary);
        QFETCH(QString, name);
        QFETCH(QString, description);
        MyAppState state(nullptr);
        // For English this repeats the starting locale and changes nothing; for Spanish it
        // switches the texts before they are read. The same language is passed to the calls below,
        // so state and argument agree in every row.
        state.setLocale(language, language == "es" ? "ES" : "US");
        QCOMPARE(state.cardName("Pixel ", "R58N12", language), name);
        // The progress text is the same for every row, but it shows up only where there is no need
        // and the run isn't complete.
        QCOMPARE(state.cardDescription(need, QString(), complete, "45/100", summary, language), description);
    }

    // With an empty serial number the title comes back unchanged, trailing space included, without
    // a dangling "serial number" part.
    void cardWithoutSerialIsNamedByItsTitle()
    {
        MyAppState state(nullptr);
        QCOMPARE(state.cardName("Pixel ", "", "en"), QString("Pixel "));
    }
};

// QTEST_MAIN creates the application object before the tests run; installing translators for the
// locale test depends on it. The moc include below is needed because the Q_OBJECT class is defined
// in a source file, not a header.
QTEST_MAIN(TestShell)
#include "tst_shell.moc"
