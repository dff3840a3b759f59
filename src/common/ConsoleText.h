// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QByteArray>
#include <QString>

// Text from outside (a file, a phone) echoed on the console must stay one line of
// printable text, whatever bytes it holds.
namespace consoletext {

// How much of a file the console echoes before it only names the file's size.
constexpr qsizetype kEchoLimit = 2048;

// Control characters written as JSON writes them ("\n", "\t", "\u0000"), as the
// console's printed checks show them; line and paragraph separators too.
inline QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\b': out += QStringLiteral("\\b"); continue;
        case '\f': out += QStringLiteral("\\f"); continue;
        case '\n': out += QStringLiteral("\\n"); continue;
        case '\r': out += QStringLiteral("\\r"); continue;
        case '\t': out += QStringLiteral("\\t"); continue;
        default: break;
        }
        const auto category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph) {
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            continue;
        }
        out += c;
    }
    return out;
}

// The first kEchoLimit bytes of a file's content, escaped; a longer file ends in
// "... (N bytes)", N its whole size. The cut never splits a UTF-8 sequence.
inline QString echoedFile(const QByteArray &bytes)
{
    if (bytes.size() <= kEchoLimit)
        return escaped(QString::fromUtf8(bytes));
    qsizetype cut = kEchoLimit;
    // Back up over continuation bytes (10xxxxxx) to the start of a character.
    while (cut > 0 && (quint8(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    return escaped(QString::fromUtf8(bytes.left(cut))) + QStringLiteral("... (%1 bytes)").arg(bytes.size());
}

} // namespace consoletext
