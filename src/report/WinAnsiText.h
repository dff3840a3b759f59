// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QByteArray>
#include <QString>

namespace report {

// Bytes of a text in WinAnsiEncoding, the single-byte encoding of the PDF standard
// fonts. A character the encoding lacks (and any control character) becomes '?',
// one '?' per character, also for characters outside the BMP.
QByteArray toWinAnsi(const QString &text);

} // namespace report
