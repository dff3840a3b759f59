// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>
#include <memory>
#include <stdexcept>

// A locale as the bench uses it: a language code and a country code.
struct AppLocale {
    QString languageCode;
    QString countryCode;

    QString name() const { return languageCode + QLatin1Char('_') + countryCode; }
    bool operator==(const AppLocale &) const = default;
};

inline const AppLocale kEnglishUS{QStringLiteral("en"), QStringLiteral("US")};
inline const AppLocale kSpanishES{QStringLiteral("es"), QStringLiteral("ES")};

// The application's own localized messages; one concrete set per language.
class AppLocalizations {
public:
    virtual ~AppLocalizations() = default;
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
    virtual QString appNotInstalled() const = 0;
    virtual QString appNotStarted() const = 0;
    // Followed by ": " and the folders looked in.
    virtual QString appFileMissing() const = 0;
};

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
        return QStringLiteral("adb was not found on the search path. Install the Android platform tools and "
                              "add their folder to the search path (PATH).");
    }
    QString acceptDebugging() const override { return QStringLiteral("Accept USB debugging on the phone"); }
    QString reconnectPhone() const override { return QStringLiteral("The phone is offline: reconnect it"); }
    QString phoneNotReady() const override { return QStringLiteral("The phone is not ready"); }
    QString appNotInstalled() const override { return QStringLiteral("The test app could not be installed"); }
    QString appNotStarted() const override { return QStringLiteral("The test app could not be started"); }
    QString appFileMissing() const override
    {
        return QStringLiteral("The test app could not be installed: dellivorn.apk was not found on this PC. "
                              "Looked in");
    }
};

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
    QString appFileMissing() const override
    {
        return QStringLiteral("No se pudo instalar la aplicación de pruebas: no se encontró dellivorn.apk en este "
                              "PC. Se buscó en");
    }
};

class UnsupportedLocaleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// True exactly for the languages "en" and "es", whatever the country.
bool isSupported(const AppLocale &locale);

// The text set of the locale's language; any other language throws UnsupportedLocaleError.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const AppLocale &locale);
