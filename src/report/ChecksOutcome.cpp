// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "ChecksOutcome.h"

#include "CheckStatus.h"

namespace report {

namespace {

// Each control character, line separator or paragraph separator becomes one blank, so
// "Front\ncamera" reads "Front camera" and a name cannot force a line break into the outcome line.
QString shownName(const QString &name)
{
    QString shown = name;
    for (QChar &c : shown)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return shown;
}

// The singular has its own text in both languages; a count of 1 never goes through the "%1" form.
QString failedHead(int count, bool spanish)
{
    if (spanish)
        return count == 1 ? QStringLiteral("1 comprobación fallida")
                          : QStringLiteral("%1 comprobaciones fallidas").arg(count);
    return count == 1 ? QStringLiteral("1 check failed") : QStringLiteral("%1 checks failed").arg(count);
}

QString moreTail(int count, bool spanish)
{
    return (spanish ? QStringLiteral(" + %1 más") : QStringLiteral(" + %1 more")).arg(count);
}

} // namespace

OutcomeLine outcomeLine(const checks::Summary &summary, const QString &languageCode, const TextFits &fits)
{
    const bool spanish = languageCode == QLatin1String("es");
    OutcomeLine line;
    // Without checks the default line goes back: kind None, empty text, colour 0. This comes
    // before the test of the failed list, since an empty list would otherwise read as all passed.
    if (summary.checks <= 0)
        return line;
    if (summary.failed.isEmpty()) {
        line.kind = OutcomeKind::AllPassed;
        line.text = spanish ? QStringLiteral("Todas las comprobaciones superadas") : QStringLiteral("All checks passed");
        line.color = kPassedColor;
        return line;
    }

    line.kind = OutcomeKind::SomeFailed;
    line.color = kFailedColor;
    const int failed = int(summary.failed.size());
    const QString head = failedHead(failed, spanish);
    // Set before any name is measured, so the bare count remains when the first name is refused.
    // The count itself is never put to `fits`.
    line.text = head;
    // Names are taken in order while the line still fits; the first one that does not ends it.
    QString names;
    // Each turn builds the whole line anew, because the tail shrinks as names are added. With A, B
    // and C failed: "3 checks failed: A + 2 more", then "3 checks failed: A, B + 1 more", then all
    // three without a tail.
    for (int shown = 1; shown <= failed; ++shown) {
        if (shown > 1)
            names += QStringLiteral(", ");
        names += shownName(summary.failed.at(shown - 1));
        const QString candidate =
            head + QStringLiteral(": ") + names + (shown < failed ? moreTail(failed - shown, spanish) : QString());
        // An empty `fits` means no limit, so every name is listed; calling an empty std::function
        // would throw.
        if (fits && !fits(candidate))
            break;
        line.text = candidate;
    }
    return line;
}

} // namespace report
