// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "AppLocalizations.h"

bool isSupported(const AppLocale &locale)
{
    // Only the language code is compared, case-sensitively: "EN" is not supported. This list must
    // match the branches of lookupAppLocalizations, or a locale accepted here would make that
    // function throw.
    return locale.languageCode == QLatin1String("en") || locale.languageCode == QLatin1String("es");
}

std::unique_ptr<AppLocalizations> lookupAppLocalizations(const AppLocale &locale)
{
    if (locale.languageCode == QLatin1String("en"))
        return std::make_unique<AppLocalizationsEn>();
    if (locale.languageCode == QLatin1String("es"))
        return std::make_unique<AppLocalizationsEs>();
    const QString message =
        QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\". "
                       "This is likely an issue with the localizations generation tool. "
                       "Please report this problem together with the configuration of the "
                       "text generator that was used.")
            .arg(locale.name());
    // Reached for any code but "en" and "es". There is no fallback language, so callers check
    // isSupported first or catch this.
    throw UnsupportedLocaleError(message.toStdString());
}
