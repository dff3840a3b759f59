// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "CentralSettings.h"

#include <QSettings>
#include <QSysInfo>

std::optional<CentralSettings> CentralSettings::read(const QString &path)
{
    const QSettings file(path, QSettings::IniFormat);
    CentralSettings settings;
    // A connection string holds commas and equals signs: a value QSettings split at its
    // commas comes back as a list, joined again here.
    const QVariant connection = file.value(QStringLiteral("central/connection"));
    settings.connection = (connection.typeId() == QMetaType::QStringList ? connection.toStringList().join(u',')
                                                                          : connection.toString())
                              .trimmed();
    if (settings.connection.isEmpty())
        return std::nullopt;
    const QVariant bench = file.value(QStringLiteral("central/bench"));
    settings.bench
        = (bench.typeId() == QMetaType::QStringList ? bench.toStringList().join(u',') : bench.toString()).trimmed();
    if (settings.bench.isEmpty())
        settings.bench = QSysInfo::machineHostName();
    return settings;
}
