// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>
#include <memory>
#include <stdexcept>

// A locale as the bench uses it: a language code and a country code.
struct AppLocale {
    // The country plays no part in choosing the texts: by the contract of lookupAppLocalizations,
    // en_US and en_GB both get the English set.
    QString languageCode;
    QString countryCode;

    // "en" and "US" give "en_US". The underscore is added unconditionally, so an empty country
    // leaves "en_", not "en".
    QString name() const { return languageCode + QLatin1Char('_') + countryCode; }
    // Compares both codes, case included: en_US and en_GB are unequal although they share one text
    // set, and "EN" is not "en". Compare languageCode alone to ask whether two locales read the
    // same.
    bool operator==(const AppLocale &) const = default;
};

// `inline` gives the whole program one object however many files include this header; a plain
// const here would give each of them its own copy.
inline const AppLocale kEnglishUS{QStringLiteral("en"), QStringLiteral("US")};
inline const AppLocale kSpanishES{QStringLiteral("es"), QStringLiteral("ES")};

// The application's own localized messages; one concrete set per language.
class AppLocalizations {
public:
    // lookupAppLocalizations hands out a unique_ptr to this base, so a set is deleted through it;
    // without a virtual destructor that would be undefined behaviour.
    virtual ~AppLocalizations() = default;
    // Pure, like each text below: a language class that lacks one stays abstract and cannot be
    // created, so a forgotten translation fails the build instead of showing an empty label.
    virtual QString connectedDevices() const = 0;
    virtual QString waitingForDevice() const = 0;
    virtual QString listOfAllDevices() const = 0;
    virtual QString allItems() const = 0;
    virtual QString outOfStock() const = 0;
    virtual QString stockLimited() const = 0;
    virtual QString otherStocks() const = 0;
    virtual QString completed() const = 0;

    // What needs the operator's hand, said on the screen (the console has the details).
    virtual QString adbNotFound() const = 0;
    virtual QString acceptDebugging() const = 0;
    virtual QString reconnectPhone() const = 0;
    // Each followed by ": " and the detail when there is one.
    virtual QString phoneNotReady() const = 0;
    // problemSentence falls back on this one for an install whose reason readProblem could not
    // place, and on appNotStarted for a start.
    virtual QString appNotInstalled() const = 0;
    virtual QString appNotStarted() const = 0;

    // A failed install or start, said as what to do (adb's words stay below, in small text).
    // `places`: where the installation file was looked for; may be empty.
    virtual QString apkNotFound(const QString &places) const = 0;
    // From here to startRefused, problemSentence maps one launchproblem::Problem to one text. A
    // new kind of failure needs a value in that enum, a case there, a rule in readProblem and a
    // text in both languages.
    virtual QString installsRefused() const = 0;
    virtual QString installDeclined() const = 0;
    virtual QString noSpaceOnPhone() const = 0;
    // Shared by several install codes: a downgrade, an incompatible update, a package already
    // there and a differing signature are all cured by uninstalling first.
    virtual QString otherVersionInstalled() const = 0;
    virtual QString androidTooOld() const = 0;
    virtual QString apkDamaged() const = 0;
    virtual QString testScreenMissing() const = 0;
    virtual QString startRefused() const = 0;

    // The tooltips and accessible names of the buttons that show only an icon.
    virtual QString switchTheme() const = 0;
    virtual QString deleteRecord() const = 0;
    virtual QString chooseLanguage() const = 0;

    // Accessible names and descriptions: what a screen reader says of a control or a card.
    virtual QString back() const = 0;
    virtual QString searchPhones() const = 0;
    virtual QString viewDetails() const = 0;
    virtual QString phoneCards() const = 0;
    virtual QString testedPhones() const = 0;
    // A card: its title and serial number.
    virtual QString cardName(const QString &title, const QString &serial) const = 0;
    // A run under way: "45/100".
    virtual QString cardTesting(const QString &progress) const = 0;
    virtual QString cardComplete() const = 0;
};

// Holds no data, so its instances are interchangeable, and a text can be asked for at any time
// after construction.
class AppLocalizationsEn final : public AppLocalizations {
public:
    QString connectedDevices() const override { return QStringLiteral("Connected Devices"); }
    QString waitingForDevice() const override { return QStringLiteral("Waiting for device to be connected..."); }
    QString listOfAllDevices() const override { return QStringLiteral("List of All Devices"); }
    QString allItems() const override { return QStringLiteral("All items"); }
    QString outOfStock() const override { return QStringLiteral("Out of stock"); }
    QString stockLimited() const override { return QStringLiteral("Stock limited"); }
    QString otherStocks() const override { return QStringLiteral("other stocks"); }
    QString completed() const override { return QStringLiteral("completed"); }
    QString adbNotFound() const override
    {
        // The compiler joins adjacent literals with nothing between them, so the space closing
        // each piece is needed: without it this would read "andadd their folder".
        return QStringLiteral("adb was not found on the search path. Install the Android platform tools and "
                              "add their folder to the search path (PATH).");
    }
    QString acceptDebugging() const override { return QStringLiteral("Accept USB debugging on the phone"); }
    QString reconnectPhone() const override { return QStringLiteral("The phone is offline: reconnect it"); }
    // Ends without a full stop, as do the two failures below, because ": " and a detail may follow
    // it on the card.
    QString phoneNotReady() const override { return QStringLiteral("The phone is not ready"); }
    QString appNotInstalled() const override { return QStringLiteral("The test app could not be installed"); }
    QString appNotStarted() const override { return QStringLiteral("The test app could not be started"); }
    QString apkNotFound(const QString &places) const override
    {
        // With no places to name, the other sentence would show an empty "(looked in: )"; this one
        // sends the operator to the Downloads folder instead.
        if (places.isEmpty())
            return QStringLiteral("The test app's installation file, dellivorn.apk, is not on this PC. Copy it to "
                                  "the Downloads folder, then plug the phone in again.");
        // For "adb: failed to stat /home/op/Downloads/dellivorn.apk: No such file or directory",
        // readProblem captures the path, and the operator reads "(looked in:
        // /home/op/Downloads/dellivorn.apk)". Several places arrive already joined by "; " and are
        // inserted as they are.
        return QStringLiteral("The test app's installation file, dellivorn.apk, is not on this PC (looked in: %1). "
                              "Copy it there, then plug the phone in again.")
            .arg(places);
    }
    QString installsRefused() const override
    {
        return QStringLiteral("The phone does not allow installing apps over USB: allow it in the phone's developer "
                              "options (Install via USB), then plug the phone in again.");
    }
    QString installDeclined() const override
    {
        return QStringLiteral("The installation was declined on the phone: plug the phone in again and accept the "
                              "installation on its screen.");
    }
    QString noSpaceOnPhone() const override
    {
        return QStringLiteral("Not enough free space on the phone for the test app: free some space, then plug the "
                              "phone in again.");
    }
    QString otherVersionInstalled() const override
    {
        return QStringLiteral("Another version of the test app is already on the phone: uninstall it, then plug the "
                              "phone in again.");
    }
    QString androidTooOld() const override
    {
        // Unlike its neighbours, this sentence gives no step to take, only the reason.
        return QStringLiteral("The phone's Android version is too old for the test app.");
    }
    QString apkDamaged() const override
    {
        // Reached by INSTALL_FAILED_INVALID_APK and by parse failures that have no row of their
        // own in readProblem's table: INSTALL_PARSE_FAILED_NOT_APK lands here by its prefix, while
        // INSTALL_PARSE_FAILED_INCONSISTENT_CERTIFICATES is matched earlier and gives
        // otherVersionInstalled.
        return QStringLiteral("The test app's installation file on this PC is damaged: copy dellivorn.apk again, "
                              "then plug the phone in again.");
    }
    QString testScreenMissing() const override
    {
        // The version is only put as a question because adb's words, "does not exist" or "unable
        // to resolve Intent", tell that the screen is missing but not why.
        return QStringLiteral("The test app on the phone has no test screen (another version?): uninstall it, then "
                              "plug the phone in again.");
    }
    QString startRefused() const override
    {
        // readProblem tests for a missing screen first, so an error that carries both "does not
        // exist" and a security exception gives testScreenMissing, not this.
        return QStringLiteral("The phone did not allow the test app to start: unlock the phone, then plug it in "
                              "again.");
    }
    QString switchTheme() const override { return QStringLiteral("Switch between light and dark theme"); }
    QString deleteRecord() const override { return QStringLiteral("Delete this record"); }
    QString chooseLanguage() const override { return QStringLiteral("Choose the language"); }
    QString back() const override { return QStringLiteral("Back"); }
    QString searchPhones() const override { return QStringLiteral("Search Phone"); }
    QString viewDetails() const override { return QStringLiteral("View Details"); }
    QString phoneCards() const override { return QStringLiteral("Phones on the bench"); }
    QString testedPhones() const override { return QStringLiteral("Tested phones"); }
    QString cardName(const QString &title, const QString &serial) const override
    {
        // Both values go in with one arg call, which does not look for markers inside what it
        // inserts. Title "A %2" with serial "123" gives "A %2, serial number 123"; two chained
        // calls would put the serial into the title as well. Without a serial the title stands
        // alone, with no dangling "serial number".
        return serial.isEmpty() ? title : QStringLiteral("%1, serial number %2").arg(title, serial);
    }
    // The progress is inserted as given, neither parsed nor checked: "45/100" reads "Testing:
    // 45/100", and an empty one leaves "Testing: ".
    QString cardTesting(const QString &progress) const override { return QStringLiteral("Testing: %1").arg(progress); }
    QString cardComplete() const override { return QStringLiteral("Testing complete"); }
};

// These literals hold accented letters and "¿", so the compiler must read this header in the
// encoding it is saved in; otherwise "Atrás" reaches the screen garbled. Instructions to the
// operator use the formal imperative ("Instale", "Acepte", "Copie"), which new texts should keep.
class AppLocalizationsEs final : public AppLocalizations {
public:
    QString connectedDevices() const override { return QStringLiteral("Dispositivos conectados"); }
    QString waitingForDevice() const override { return QStringLiteral("Esperando a que se conecte el dispositivo..."); }
    QString listOfAllDevices() const override { return QStringLiteral("Lista de todos los dispositivos"); }
    QString allItems() const override { return QStringLiteral("Todos los dispositivos"); }
    QString outOfStock() const override { return QStringLiteral("Agotado"); }
    QString stockLimited() const override { return QStringLiteral("Stock limitado"); }
    QString otherStocks() const override { return QStringLiteral("Otras acciones"); }
    QString completed() const override { return QStringLiteral("terminado"); }
    QString adbNotFound() const override
    {
        return QStringLiteral("No se encontró adb en la ruta de búsqueda. Instale las herramientas de la "
                              "plataforma Android (platform-tools) y añada su carpeta a la ruta de búsqueda (PATH).");
    }
    QString acceptDebugging() const override { return QStringLiteral("Acepte la depuración USB en el teléfono"); }
    QString reconnectPhone() const override
    {
        return QStringLiteral("El teléfono está sin conexión: vuelva a conectarlo");
    }
    QString phoneNotReady() const override { return QStringLiteral("El teléfono no está listo"); }
    QString appNotInstalled() const override
    {
        return QStringLiteral("No se pudo instalar la aplicación de pruebas");
    }
    QString appNotStarted() const override { return QStringLiteral("No se pudo iniciar la aplicación de pruebas"); }
    QString apkNotFound(const QString &places) const override
    {
        // Makes the same choice as the English set. The two branches must stay alike in both
        // classes, since the caller passes the places without knowing the language.
        if (places.isEmpty())
            return QStringLiteral("El archivo de instalación de la aplicación de pruebas, dellivorn.apk, no está en "
                                  "este PC. Cópielo en la carpeta Descargas y vuelva a conectar el teléfono.");
        // The marker may stand wherever Spanish word order wants it, but %1 has to stay in the
        // text: without it arg has nothing to replace and the places are lost.
        return QStringLiteral("El archivo de instalación de la aplicación de pruebas, dellivorn.apk, no está en "
                              "este PC (buscado en: %1). Cópielo allí y vuelva a conectar el teléfono.")
            .arg(places);
    }
    QString installsRefused() const override
    {
        return QStringLiteral("El teléfono no permite instalar aplicaciones por USB: permítalo en las opciones de "
                              "desarrollador del teléfono (Instalar vía USB) y vuelva a conectarlo.");
    }
    QString installDeclined() const override
    {
        return QStringLiteral("La instalación se rechazó en el teléfono: vuelva a conectarlo y acepte la "
                              "instalación en su pantalla.");
    }
    QString noSpaceOnPhone() const override
    {
        return QStringLiteral("No hay espacio libre suficiente en el teléfono para la aplicación de pruebas: "
                              "libere espacio y vuelva a conectarlo.");
    }
    QString otherVersionInstalled() const override
    {
        return QStringLiteral("Ya hay otra versión de la aplicación de pruebas en el teléfono: desinstálela y "
                              "vuelva a conectar el teléfono.");
    }
    QString androidTooOld() const override
    {
        return QStringLiteral("La versión de Android del teléfono es demasiado antigua para la aplicación de "
                              "pruebas.");
    }
    QString apkDamaged() const override
    {
        return QStringLiteral("El archivo de instalación de la aplicación de pruebas en este PC está dañado: "
                              "vuelva a copiar dellivorn.apk y vuelva a conectar el teléfono.");
    }
    QString testScreenMissing() const override
    {
        return QStringLiteral("La aplicación de pruebas del teléfono no tiene la pantalla de pruebas (¿otra "
                              "versión?): desinstálela y vuelva a conectar el teléfono.");
    }
    QString startRefused() const override
    {
        return QStringLiteral("El teléfono no permitió iniciar la aplicación de pruebas: desbloquee el teléfono y "
                              "vuelva a conectarlo.");
    }
    // Button names use the infinitive ("Cambiar", "Eliminar", "Elegir"), unlike the formal
    // imperative of the instructions above.
    QString switchTheme() const override { return QStringLiteral("Cambiar entre tema claro y oscuro"); }
    QString deleteRecord() const override { return QStringLiteral("Eliminar este registro"); }
    QString chooseLanguage() const override { return QStringLiteral("Elegir el idioma"); }
    QString back() const override { return QStringLiteral("Atrás"); }
    QString searchPhones() const override { return QStringLiteral("Buscar teléfono"); }
    QString viewDetails() const override { return QStringLiteral("Ver detalles"); }
    QString phoneCards() const override { return QStringLiteral("Teléfonos en el banco"); }
    QString testedPhones() const override { return QStringLiteral("Teléfonos probados"); }
    QString cardName(const QString &title, const QString &serial) const override
    {
        // As in English, one arg call fills both markers. They are matched by number, not by
        // position, so a translation may put the serial before the title.
        return serial.isEmpty() ? title : QStringLiteral("%1, número de serie %2").arg(title, serial);
    }
    QString cardTesting(const QString &progress) const override
    {
        return QStringLiteral("Prueba en curso: %1").arg(progress);
    }
    // Agrees with the feminine "prueba", whereas completed() gives the masculine "terminado"; the
    // two cannot share one text.
    QString cardComplete() const override { return QStringLiteral("Prueba terminada"); }
};

// Derives from std::runtime_error, so a handler for std::exception catches it too. Its inherited
// constructors take narrow text, so a QString such as AppLocale::name() must be converted first.
// Asking isSupported beforehand avoids the throw.
class UnsupportedLocaleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// True exactly for the languages "en" and "es", whatever the country.
bool isSupported(const AppLocale &locale);

// The text set of the locale's language; any other language throws UnsupportedLocaleError.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const AppLocale &locale);
