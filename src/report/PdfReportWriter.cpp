// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "PdfReportWriter.h"

#include "WinAnsiText.h"

#include <hpdf.h>

#include <algorithm>
#include <memory>

namespace report {

namespace {

// A4 portrait in points, 2 cm margins, and the content inset inside them.
constexpr HPDF_REAL kPageWidth = 595.2756f;
constexpr HPDF_REAL kPageHeight = 841.8898f;
constexpr HPDF_REAL kMargin = 56.6929f;
constexpr HPDF_REAL kInset = 24.0f;
constexpr HPDF_REAL kLeft = kMargin + kInset;
constexpr HPDF_REAL kRight = kPageWidth - kMargin - kInset;
constexpr HPDF_REAL kTop = kPageHeight - kMargin - kInset;
constexpr HPDF_REAL kBottom = kMargin + kInset;

constexpr HPDF_REAL kTitleSize = 26;
constexpr HPDF_REAL kIdSize = 18;
constexpr HPDF_REAL kHeadingSize = 22;
constexpr HPDF_REAL kBodySize = 12;
constexpr HPDF_REAL kTitleGap = 24;
constexpr HPDF_REAL kHeadingGap = 12;
constexpr HPDF_REAL kRuleBand = 32;
constexpr HPDF_REAL kRuleWidth = 2;
constexpr HPDF_REAL kBoxPadX = 8;
constexpr HPDF_REAL kBoxPadY = 4;
constexpr HPDF_REAL kBoxSpacing = 8;
constexpr HPDF_REAL kBoxRadius = 5;
constexpr HPDF_REAL kBoxBorder = 1;

// libharu reports through a C callback: only note the first failure here. Throwing
// from it would unwind through libharu's C frames.
struct HaruErrors {
    HPDF_STATUS error = HPDF_OK;
    HPDF_STATUS detail = 0;
};

void noteHaruError(HPDF_STATUS error, HPDF_STATUS detail, void *userData) noexcept
{
    auto *errors = static_cast<HaruErrors *>(userData);
    // Reading the saved stream to its end is signalled this way; it is no failure.
    if (error == HPDF_STREAM_EOF)
        return;
    if (errors->error == HPDF_OK) {
        errors->error = error;
        errors->detail = detail;
    }
}

struct DocDeleter {
    void operator()(HPDF_Doc doc) const { HPDF_Free(doc); }
};
using DocPtr = std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, DocDeleter>;

void setFill(HPDF_Page page, quint32 argb)
{
    HPDF_Page_SetRGBFill(page, ((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f,
                         (argb & 0xFF) / 255.0f);
}

void setStroke(HPDF_Page page, quint32 argb)
{
    HPDF_Page_SetRGBStroke(page, ((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f,
                           (argb & 0xFF) / 255.0f);
}

void roundedRect(HPDF_Page page, HPDF_REAL x, HPDF_REAL y, HPDF_REAL w, HPDF_REAL h, HPDF_REAL r)
{
    r = std::min({r, w / 2, h / 2});
    const HPDF_REAL k = 0.5523f * r; // Bezier handle length for a quarter circle
    HPDF_Page_MoveTo(page, x + r, y);
    HPDF_Page_LineTo(page, x + w - r, y);
    HPDF_Page_CurveTo(page, x + w - r + k, y, x + w, y + r - k, x + w, y + r);
    HPDF_Page_LineTo(page, x + w, y + h - r);
    HPDF_Page_CurveTo(page, x + w, y + h - r + k, x + w - r + k, y + h, x + w - r, y + h);
    HPDF_Page_LineTo(page, x + r, y + h);
    HPDF_Page_CurveTo(page, x + r - k, y + h, x, y + h - r + k, x, y + h - r);
    HPDF_Page_LineTo(page, x, y + r);
    HPDF_Page_CurveTo(page, x, y + r - k, x + r - k, y, x + r, y);
    HPDF_Page_ClosePathStroke(page);
}

// Lays the column out from the top down; `y` is the top of the next item.
class Layout {
public:
    Layout(HPDF_Page page, HPDF_Font regular, HPDF_Font bold)
        : m_page(page), m_regular(regular), m_bold(bold)
    {
    }

    // Items (lines, rules) that did not fit the page.
    int itemsLeftOut() const { return m_itemsLeftOut; }

    void gap(HPDF_REAL height) { m_y -= height; }

    // A text line that wraps at word boundaries when wider than the column.
    void text(const QString &text, HPDF_REAL size, bool bold = false, bool centred = false,
              quint32 color = 0xFF000000)
    {
        const HPDF_Font font = bold ? m_bold : m_regular;
        const HPDF_REAL height = lineHeight(font, size);
        for (const QByteArray &line : wrapped(font, size, text)) {
            if (!fits(height))
                return;
            const HPDF_REAL x = centred ? kLeft + (kRight - kLeft - textWidth(font, size, line)) / 2 : kLeft;
            drawText(font, size, x, m_y, line, color);
            m_y -= height;
        }
    }

    // How tall text() would draw the same text.
    HPDF_REAL textHeight(const QString &text, HPDF_REAL size, bool bold = false) const
    {
        const HPDF_Font font = bold ? m_bold : m_regular;
        return lineHeight(font, size) * HPDF_REAL(wrapped(font, size, text).size());
    }

    // Whether the text takes one line of the column.
    bool fitsOneLine(const QString &text, HPDF_REAL size, bool bold = false) const
    {
        const HPDF_Font font = bold ? m_bold : m_regular;
        return textWidth(font, size, toWinAnsi(text)) <= kRight - kLeft;
    }

    // Items below this stay clear of it: the part of the page kept for what follows.
    void keepBelow(HPDF_REAL height) { m_floor = kBottom + height; }
    // The kept room is handed over: items may reach `floor` again, whatever gave way above.
    void restart(HPDF_REAL floor)
    {
        m_floor = floor;
        m_full = false;
    }

    void rule()
    {
        if (!fits(kRuleBand))
            return;
        const HPDF_REAL mid = m_y - kRuleBand / 2;
        HPDF_Page_SetLineWidth(m_page, kRuleWidth);
        setStroke(m_page, 0xFF000000);
        HPDF_Page_MoveTo(m_page, kLeft, mid);
        HPDF_Page_LineTo(m_page, kRight, mid);
        HPDF_Page_Stroke(m_page);
        m_y -= kRuleBand;
    }

    // Boxes flow left to right and wrap; a box wider than the column gets the whole
    // row and its text is clipped to the box. Boxes that find no room are not dropped
    // unseen: one line under the last row counts them. Gives that count.
    int checkBoxes(const std::vector<CheckChip> &checks)
    {
        const HPDF_REAL boxHeight = lineHeight(m_bold, kBodySize) + 2 * kBoxPadY;
        std::vector<QByteArray> texts;
        std::vector<HPDF_REAL> widths;
        texts.reserve(checks.size());
        widths.reserve(checks.size());
        for (const CheckChip &check : checks) {
            texts.push_back(toWinAnsi(check.text));
            widths.push_back(std::min(textWidth(m_bold, kBodySize, texts.back()) + 2 * kBoxPadX, kRight - kLeft));
        }
        // How many boxes fit above `floor`, rows included whole.
        const auto fitting = [&](HPDF_REAL floor) {
            HPDF_REAL x = kLeft;
            HPDF_REAL top = m_y;
            for (size_t i = 0; i < widths.size(); ++i) {
                if (i > 0 && x + widths[i] > kRight) {
                    top -= boxHeight + kBoxSpacing;
                    x = kLeft;
                }
                if (top - boxHeight < floor - 0.01f)
                    return i;
                x += widths[i] + kBoxSpacing;
            }
            return widths.size();
        };
        size_t shown = m_full ? 0 : fitting(m_floor);
        int more = 0;
        if (shown < checks.size()) {
            // Make room for the line that counts the rest.
            const HPDF_REAL lineRoom = lineHeight(m_regular, kBodySize) + kBoxSpacing;
            shown = m_full ? 0 : fitting(m_floor + lineRoom);
            more = int(checks.size() - shown);
        }

        HPDF_REAL x = kLeft;
        for (size_t i = 0; i < shown; ++i) {
            if (i > 0 && x + widths[i] > kRight) {
                m_y -= boxHeight + kBoxSpacing;
                x = kLeft;
            }
            const HPDF_REAL bottom = m_y - boxHeight;
            HPDF_Page_SetLineWidth(m_page, kBoxBorder);
            setStroke(m_page, checks[i].color);
            // The border lies inside the box, so boxes 8 pt apart keep 8 pt of white.
            roundedRect(m_page, x + kBoxBorder / 2, bottom + kBoxBorder / 2, widths[i] - kBoxBorder,
                        boxHeight - kBoxBorder, kBoxRadius);
            HPDF_Page_GSave(m_page);
            HPDF_Page_Rectangle(m_page, x, bottom, widths[i], boxHeight);
            HPDF_Page_Clip(m_page);
            HPDF_Page_EndPath(m_page);
            drawText(m_bold, kBodySize, x + kBoxPadX, m_y - kBoxPadY, texts[i], checks[i].color);
            HPDF_Page_GRestore(m_page);
            x += widths[i] + kBoxSpacing;
        }
        if (shown > 0)
            m_y -= boxHeight;
        if (more > 0) {
            if (shown > 0)
                gap(kBoxSpacing);
            text(moreChecksText(more), kBodySize);
        }
        return more;
    }

private:
    // Once one item did not fit, nothing after it is drawn either, so the page never
    // shows a later item above a missing earlier one.
    bool fits(HPDF_REAL height)
    {
        if (!m_full && m_y - height < m_floor - 0.01f)
            m_full = true;
        if (m_full)
            ++m_itemsLeftOut;
        return !m_full;
    }

    static HPDF_REAL textWidth(HPDF_Font font, HPDF_REAL size, const QByteArray &bytes)
    {
        const HPDF_TextWidth width =
            HPDF_Font_TextWidth(font, reinterpret_cast<const HPDF_BYTE *>(bytes.constData()), HPDF_UINT(bytes.size()));
        return HPDF_REAL(width.width) * size / 1000;
    }

    static HPDF_REAL lineHeight(HPDF_Font font, HPDF_REAL size)
    {
        return (HPDF_Font_GetAscent(font) - HPDF_Font_GetDescent(font)) * size / 1000;
    }

    void drawText(HPDF_Font font, HPDF_REAL size, HPDF_REAL x, HPDF_REAL top, const QByteArray &bytes,
                  quint32 color)
    {
        const HPDF_REAL baseline = top - HPDF_Font_GetAscent(font) * size / 1000;
        setFill(m_page, color);
        HPDF_Page_BeginText(m_page);
        HPDF_Page_SetFontAndSize(m_page, font, size);
        HPDF_Page_TextOut(m_page, x, baseline, bytes.constData());
        HPDF_Page_EndText(m_page);
    }

    HPDF_Page m_page;
    HPDF_Font m_regular;
    HPDF_Font m_bold;
    // Breaks a text into the lines drawn for it, at word boundaries where it can.
    QList<QByteArray> wrapped(HPDF_Font font, HPDF_REAL size, const QString &text) const
    {
        QList<QByteArray> lines;
        QByteArray rest = toWinAnsi(text);
        do {
            HPDF_REAL width = 0;
            HPDF_UINT n = HPDF_Font_MeasureText(font, reinterpret_cast<const HPDF_BYTE *>(rest.constData()),
                                                HPDF_UINT(rest.size()), kRight - kLeft, size, 0, 0, HPDF_TRUE,
                                                &width);
            if (n == 0) // one word wider than the column: break inside it
                n = HPDF_Font_MeasureText(font, reinterpret_cast<const HPDF_BYTE *>(rest.constData()),
                                          HPDF_UINT(rest.size()), kRight - kLeft, size, 0, 0, HPDF_FALSE, &width);
            n = std::max<HPDF_UINT>(n, 1);
            lines.append(rest.left(n));
            rest = rest.mid(n);
            while (rest.startsWith(' '))
                rest = rest.mid(1);
        } while (!rest.isEmpty());
        return lines;
    }

    HPDF_REAL m_y = kTop;
    HPDF_REAL m_floor = kBottom;
    bool m_full = false;
    int m_itemsLeftOut = 0;
};

QByteArray readWholeStream(HPDF_Doc doc)
{
    QByteArray bytes;
    HPDF_ResetStream(doc);
    const HPDF_UINT32 size = HPDF_GetStreamSize(doc);
    bytes.resize(size);
    HPDF_UINT32 done = 0;
    while (done < size) {
        HPDF_UINT32 len = size - done;
        const HPDF_STATUS status =
            HPDF_ReadFromStream(doc, reinterpret_cast<HPDF_BYTE *>(bytes.data()) + done, &len);
        done += len;
        if (status != HPDF_OK || len == 0)
            break;
    }
    bytes.resize(done);
    return bytes;
}

} // namespace

QString moreChecksText(int count)
{
    return QStringLiteral("+ %1 more %2, see the results file")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("check") : QStringLiteral("checks"));
}

PdfOutcome buildReportPdf(const ReportContent &content)
{
    PdfOutcome outcome;
    HaruErrors errors;
    DocPtr doc(HPDF_New(noteHaruError, &errors));
    if (!doc) {
        outcome.error = QStringLiteral("Cannot create the PDF document");
        return outcome;
    }
    HPDF_SetCompressionMode(doc.get(), HPDF_COMP_ALL);
    HPDF_Font regular = HPDF_GetFont(doc.get(), "Helvetica", "WinAnsiEncoding");
    HPDF_Font bold = HPDF_GetFont(doc.get(), "Helvetica-Bold", "WinAnsiEncoding");
    HPDF_Page page = HPDF_AddPage(doc.get());
    if (page && regular && bold) {
        HPDF_Page_SetWidth(page, kPageWidth);
        HPDF_Page_SetHeight(page, kPageHeight);

        Layout layout(page, regular, bold);
        layout.text(QStringLiteral("Device Diagnostic Report"), kTitleSize, true, true);
        layout.gap(kTitleGap);
        layout.text(QStringLiteral("Diagnose ID: ") + content.iemi, kIdSize);
        layout.rule();

        layout.text(QStringLiteral("Hardware Details"), kHeadingSize, true);
        layout.gap(kHeadingGap);
        layout.text(QStringLiteral("Manufacturer: ") + content.manufacturer, kBodySize);
        layout.text(QStringLiteral("Type: Smartphone"), kBodySize);
        layout.text(QStringLiteral("Model: ") + content.model, kBodySize);
        layout.text(QStringLiteral("IMEI: ") + content.iemi, kBodySize);
        layout.rule();

        layout.text(QStringLiteral("Software Information"), kHeadingSize, true);
        layout.gap(kHeadingGap);
        layout.text(QStringLiteral("OS Name: Android "), kBodySize);
        layout.text(QStringLiteral("OS Version: 14"), kBodySize);
        layout.rule();

        // The report's details and its date close the page whatever comes before them:
        // their room is kept free first, and what cannot fit above it gives way.
        const QString date = QStringLiteral("Diagnostic Date: ") + content.createdAt;
        // The checks' outcome closes the details, on one line: as many failed names as it holds.
        const OutcomeLine outcomeText = outcomeLine(content.summary, content.languageCode, [&layout](const QString &text) {
            return layout.fitsOneLine(text, kBodySize, true);
        });
        const HPDF_REAL outcomeHeight =
            outcomeText.kind == OutcomeKind::None ? 0 : layout.textHeight(outcomeText.text, kBodySize, true);
        layout.keepBelow(kRuleBand + layout.textHeight(QStringLiteral("Report Details"), kHeadingSize, true)
                         + kHeadingGap + layout.textHeight(date, kBodySize) + outcomeHeight);

        layout.text(QStringLiteral("Hardware Check"), kHeadingSize, true);
        layout.gap(kHeadingGap);
        outcome.checksNotShown = layout.checkBoxes(content.checks);

        layout.restart(kBottom);
        layout.rule();
        layout.text(QStringLiteral("Report Details"), kHeadingSize, true);
        layout.gap(kHeadingGap);
        layout.text(date, kBodySize);
        if (outcomeText.kind != OutcomeKind::None)
            layout.text(outcomeText.text, kBodySize, true, false, outcomeText.color);
        outcome.itemsLeftOut = layout.itemsLeftOut();
    }
    if (errors.error == HPDF_OK)
        HPDF_SaveToStream(doc.get());
    if (errors.error == HPDF_OK)
        outcome.bytes = readWholeStream(doc.get());
    if (errors.error != HPDF_OK) {
        outcome.bytes.clear();
        outcome.error = QStringLiteral("PDF writer failed with code 0x%1 (detail %2)")
                            .arg(errors.error, 4, 16, QLatin1Char('0'))
                            .arg(errors.detail);
    } else if (outcome.bytes.isEmpty()) {
        outcome.error = QStringLiteral("PDF writer produced no bytes");
    }
    return outcome;
}

} // namespace report
