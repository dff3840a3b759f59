// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>
#include <QtGlobal>

// Qt's own messages (a QML page that does not load, a plugin or DLL that cannot be loaded,
// QProcess's warnings) are console lines like the bench's own: standard error and the log
// file, which on Windows is where support reads them (Qt would otherwise write them to the
// debugger output alone).
namespace qtmessages {

// One console line for one message of Qt's: "Qt warning (qt.qpa.plugin): Could not load ...",
// its kind (debug, info, warning, critical, fatal), its logging category unless it is the
// default one, then the message (its line ends become blanks on the console).
QString consoleLine(QtMsgType type, const char *category, const QString &message);

// Sends every message of Qt's from now on through the console. Call first thing in main, so
// that nothing Qt says at start (the platform plugin, the style) is lost.
void install();

} // namespace qtmessages
