// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>
#include <QVariant>

// Where an exported report goes: <working directory>/dellivorn/<IMEI>/<chosen name>.
// The IMEI and the chosen name come from outside (the phone, the save dialog), so each
// must be one plain name that cannot lead out of the dellivorn folder.
namespace report {

struct PathChoice {
    QString path;  // set when error is empty
    QString error; // why the value cannot be used
    bool ok() const { return error.isEmpty(); }
};

// True for one ordinary file or folder name: not empty, not "." or "..", and without
// "/", "\\", ":" (a Windows drive) or NUL.
bool isPlainName(const QString &name);

QString dellivornFolder(const QString &workingDir);

// The report folder of a record's IMEI value. No value or an empty text gives the
// dellivorn folder itself; a value that is not a text or not a plain name is an error.
PathChoice reportFolder(const QString &workingDir, const QVariant &iemi);

// The base name of the save dialog's answer, given as a local path or a file:// URL.
// Only that name is used; the folder browsed to in the dialog is not.
PathChoice chosenFileName(const QString &dialogAnswer);

} // namespace report
