// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ReportContent.h"

#include <QByteArray>
#include <QString>

namespace report {

// One-page A4 report laid out with libharu in the base-14 Helvetica fonts.
// Pure: touches no file and no Qt object, so it may run on a worker thread.
struct PdfOutcome {
    QByteArray bytes;  // the whole PDF file when error is empty
    QString error;     // libharu's failure, reported after the call returned
    int itemsLeftOut = 0; // items (lines, rules) that did not fit the page, seen nowhere on it
    int checksNotShown = 0; // check boxes left off the page, counted on it by moreChecksText
};

// The line that stands for the check boxes the page has no room for:
// "+ 270 more checks, see the results file".
QString moreChecksText(int count);

PdfOutcome buildReportPdf(const ReportContent &content);

} // namespace report
