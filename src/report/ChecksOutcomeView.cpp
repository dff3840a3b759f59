// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "ChecksOutcomeView.h"

#include "DeviceReport.h"
#include "ChecksOutcome.h"

#include <QColor>
#include <QFontMetricsF>
#include <cmath>

namespace {
// summary() writes these keys and line() reads them back after the map has passed through QML, so
// both must use the same ones.
const QString kChecks = QStringLiteral("checks");
const QString kFailed = QStringLiteral("failed");
} // namespace

QVariantMap ChecksOutcomeView::summary(const QVariant &results)
{
    const checks::Summary summed = checks::summarize(DeviceReport::toCheckList(results));
    return {{kChecks, summed.checks}, {kFailed, summed.failed}};
}

QVariantMap ChecksOutcomeView::line(const QVariantMap &summary, const QString &languageCode, const QFont &font,
                                 qreal width, int lines)
{
    // A missing key reads as 0 or an empty list, so an empty map ends as a line of kind "".
    const checks::Summary summed{summary.value(kChecks).toInt(), summary.value(kFailed).toStringList()};
    const QFontMetricsF metrics(font);
    // The lambda captures by reference, which holds because outcomeLine calls it only before
    // returning.
    const report::OutcomeLine line = report::outcomeLine(summed, languageCode, [&](const QString &text) {
        // A `lines` of zero or less is measured as a single line too.
        if (lines <= 1)
            return std::ceil(metrics.horizontalAdvance(text)) <= width;
        // Broken as the page's Text breaks it (Text.WordWrap); a word wider than the line does not fit.
        const QRectF box = metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text);
        // The half line is slack for rounding while still refusing one line more: with `lines` 2
        // and a spacing of 20 the limit is 50, so two lines (about 40) pass and three (about 60)
        // do not.
        return std::ceil(box.width()) <= width && box.height() < (lines + 0.5) * metrics.lineSpacing();
    });
    QString kind;
    if (line.kind == report::OutcomeKind::AllPassed)
        kind = QStringLiteral("passed");
    else if (line.kind == report::OutcomeKind::SomeFailed)
        kind = QStringLiteral("failed");
    // fromRgba keeps the alpha byte, so the colour 0 of a line without outcome comes out fully
    // transparent.
    return {{QStringLiteral("kind"), kind},
            {QStringLiteral("text"), line.text},
            {QStringLiteral("color"), QColor::fromRgba(line.color)}};
}
