// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "PhoneProfile.h"

#include <QProcessEnvironment>
#include <QString>

namespace phonesim {

// A phone's own folder: its properties, /proc/meminfo, package list, log and the fake
// Android tools that its shell finds first on PATH. Shell commands run inside it.
class PhoneState {
public:
    // Creates (or, when it is a folder this program made before, recreates) root.
    // Throws std::runtime_error when the folder cannot be prepared.
    PhoneState(const QString &root, const PhoneProfile &profile);

    QString root() const { return m_root; }
    QString logFile() const;
    QString startRequestsFile() const;
    QString packagesFile() const;
    QProcessEnvironment shellEnvironment() const;

    bool isInstalled(const QString &package) const;
    void addPackage(const QString &package);
    void appendLog(const QString &line);
    void appendLogLines(const QStringList &lines);
    // Saves an installed APK's bytes under data/app.
    void storeApk(const QByteArray &bytes);
    // Rewrites what getprop answers.
    void writeProperties(const QList<QPair<QString, QString>> &properties) const;

private:
    void writeFile(const QString &relative, const QByteArray &content, bool executable = false) const;
    QString m_root;
};

} // namespace phonesim
