// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

// The central store's settings, from the INI file "dellivorn-bench.ini" in the working folder:
//   [central]
//   connection=host=db.example.com dbname=bench user=bench_run sslmode=verify-full
//   bench=Line 2 left
// No connection (or an empty one) means no central store: the bench works as it always has.
// The password is never kept here: libpq's password file or service file holds it.
struct CentralSettings {
    static constexpr const char *kFileName = "dellivorn-bench.ini";
    // More than any settings file holds; a larger file is read no further.
    static constexpr qsizetype kMaxFileBytes = 64 * 1024;

    QString connection;
    // This bench's name; the computer's name when the file gives none.
    QString bench;

    // Reads the file at path; nullopt when it names no connection.
    static std::optional<CentralSettings> read(const QString &path);
};

// The value of key in [section] of an INI text exactly as written: what follows the first "="
// on the key's line, blanks around it dropped and one pair of double quotes around the whole
// value taken off; nothing else. A backslash, a comma or a semicolon is part of the value (a
// libpq connection string gives them their meaning, not the INI file), e.g.
//   connection=host=db sslrootcert=C:\\certs\\root.crt   ->   host=db sslrootcert=C:\\certs\\root.crt
// Section and key names are matched without regard to case; lines starting with ";" or "#"
// are comments. nullopt when the key is not there.
std::optional<QString> iniValueAsWritten(QByteArrayView ini, QStringView section, QStringView key);
