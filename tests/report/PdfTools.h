// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

// Reads a PDF back with poppler-utils (pdftotext, pdffonts, pdfinfo) and inflates its
// content streams, so a test sees what a reader of the file sees.

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QtEndian>

namespace pdftools {

inline bool available()
{
    for (const char *tool : {"pdftotext", "pdffonts", "pdfinfo"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return false;
    }
    return true;
}

inline QString run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Text in content-stream order, one text line per output line.
inline QString text(const QString &pdfPath)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdfPath, QStringLiteral("-")});
}

// Every Flate stream of the file, inflated and joined.
inline QByteArray inflatedStreams(const QByteArray &pdf)
{
    QByteArray all;
    static const QRegularExpression streamStart(QStringLiteral("stream\r?\n"));
    qsizetype from = 0;
    while (true) {
        const qsizetype start = pdf.indexOf("stream", from);
        if (start < 0)
            break;
        qsizetype dataStart = start + 6;
        if (pdf.mid(dataStart, 2) == "\r\n")
            dataStart += 2;
        else if (pdf.mid(dataStart, 1) == "\n")
            dataStart += 1;
        else {
            from = dataStart; // "endstream"
            continue;
        }
        const qsizetype end = pdf.indexOf("endstream", dataStart);
        if (end < 0)
            break;
        QByteArray zlib(4, '\0');
        qToBigEndian<quint32>(1u << 20, zlib.data());
        zlib += pdf.mid(dataStart, end - dataStart);
        all += qUncompress(zlib);
        from = end + 9;
    }
    return all;
}

} // namespace pdftools
