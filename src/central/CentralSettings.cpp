// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "CentralSettings.h"

#include "Console.h"

#include <QFile>
#include <QStringList>
#include <QSysInfo>

// QSettings is not used for this file: it reads a backslash as an escape, so a Windows path
// in a connection string would reach libpq changed.
std::optional<QString> iniValueAsWritten(QByteArrayView ini, QStringView section, QStringView key)
{
    QString text = QString::fromUtf8(ini);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    bool inSection = false;
    std::optional<QString> found;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            inSection = line.sliced(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inSection || equals < 0 || line.first(equals).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        QStringView value = line.sliced(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.sliced(1, value.size() - 2);
        // The last one written counts, as with QSettings.
        found = value.toString();
    }
    return found;
}

std::optional<CentralSettings> CentralSettings::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray ini = file.read(kMaxFileBytes);
    if (!file.atEnd())
        console::line(QStringLiteral("Central settings read only to %1 bytes: ").arg(kMaxFileBytes) + path);
    CentralSettings settings;
    settings.connection = iniValueAsWritten(ini, u"central", u"connection").value_or(QString()).trimmed();
    if (settings.connection.isEmpty())
        return std::nullopt;
    settings.bench = iniValueAsWritten(ini, u"central", u"bench").value_or(QString()).trimmed();
    if (settings.bench.isEmpty())
        settings.bench = QSysInfo::machineHostName();
    return settings;
}
