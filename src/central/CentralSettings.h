// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>
#include <optional>

// The central store's settings, from the INI file "dellivorn-bench.ini" in the working folder:
//   [central]
//   connection=host=db.example.com dbname=bench user=bench_run sslmode=verify-full
//   bench=Line 2 left
// No connection (or an empty one) means no central store: the bench works as it always has.
// The password is never kept here: libpq's password file or service file holds it.
struct CentralSettings {
    static constexpr const char *kFileName = "dellivorn-bench.ini";

    QString connection;
    // This bench's name; the computer's name when the file gives none.
    QString bench;

    // Reads the file at path; nullopt when it names no connection.
    static std::optional<CentralSettings> read(const QString &path);
};
