// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "PdfReportWriter.h"
#include "PdfTools.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using report::ReportContent;
using json = nlohmann::ordered_json;

namespace {

// Builds the content most tests start from. A count of 0 gives four hand-written checks, one for
// each status value from 1 down to -2; a positive count gives that many generated checks instead.
// Both share the same device record, so expected texts for the device and the date hold either
// way.
ReportContent sampleContent(int checkCount = 0)
{
    // The expected report also shows Type, OS Name and OS Version, which are not in this record,
    // so they come out of fromRecord. The number under "iemi" appears twice in the report, as
    // Diagnose ID and as IMEI.
    QVariantMap record{{"id", 3},
                       {"manufacturer", "samsung"},
                       {"model", "SM-A525F"},
                       {"iemi", "351234567890123"},
                       {"sno", "R58N12ABCDE"},
                       {"createdAt", "2024-05-02 10:11:12"}};
    HardwareCheckList checks;
    if (checkCount == 0) {
        // The wifi value is the string "0" while the others are numbers, so the Failed result also
        // covers statuses stored as text. The values -1 and -2 both read "Skipped" and differ only
        // in colour.
        checks = {json::parse(R"({"camera":1})"), json::parse(R"({"wifi":"0"})"),
                  json::parse(R"({"nfc":-1})"), json::parse(R"({"infrared":-2})")};
    }
    // Statuses cycle 0, 1, 2, so checks 0, 3, 6 and so on fail: 300 checks give exactly 100
    // failures. The running number in each name lets a test tell which boxes were drawn and in
    // what order.
    for (int i = 0; i < checkCount; ++i)
        checks.push_back(json{{"check_number_" + std::to_string(i), i % 3}});
    return ReportContent::fromRecord(record, checks);
}

} // namespace

// Checks the finished PDF from two sides: poppler's tools read back text, fonts, page data and
// word positions, while the inflated content streams show drawing operators that text extraction
// drops. Each test slot builds its own PDF, and the temporary directory is the only state they
// share. A slot ending in _data supplies the rows for the slot of the same name.
class TestPdfReportWriter : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Stores the PDF where the command line tools can open it and returns its path, or an empty
    // string if opening fails or fewer bytes are written than given. The file closes when this
    // function returns, so its buffer is flushed before a tool reads it. Reusing a name overwrites
    // the earlier file.
    QString write(const report::PdfOutcome &pdf, const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(pdf.bytes) != pdf.bytes.size())
            return {};
        return path;
    }

private slots:
    // Without poppler-utils (a Windows run) only the tests that read the file themselves run.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void textReadsInReportOrder()
    {
        if (!pdftools::available())
            QSKIP("poppler-utils (pdftotext, pdffonts, pdfinfo) are not installed");
        const report::PdfOutcome pdf = report::buildReportPdf(sampleContent());
        QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
        QCOMPARE(pdf.itemsLeftOut, 0);
        const QString text = pdftools::text(write(pdf, QStringLiteral("order.pdf")));

        const QStringList expected{
            "Device Diagnostic Report", "Diagnose ID: 351234567890123", "Hardware Details",
            "Manufacturer: samsung",    "Type: Smartphone",             "Model: SM-A525F",
            "IMEI: 351234567890123",    "Software Information",         "OS Name: Android",
            "OS Version: 14",           "Hardware Check",               "camera: Passed",
            "wifi: Failed",             "nfc: Skipped",                 "infrared: Skipped",
            "Report Details",           "Diagnostic Date: 2024-05-02 10:11:12",
            "1 check failed: wifi",
        };
        // The search position moves past each match, so a piece counts only if it follows the
        // previous one. Without it, a piece printed too early on the page would still be found.
        qsizetype at = 0;
        for (const QString &piece : expected) {
            const qsizetype found = text.indexOf(piece, at);
            QVERIFY2(found >= 0, qPrintable(QStringLiteral("missing or out of order: ") + piece + "\n" + text));
            at = found + piece.size();
        }
    }

    // What pdftotext cannot show: the trailing blank, the fonts' sizes and the colours.
    void contentStreamCarriesSizesAndColours()
    {
        const report::PdfOutcome pdf = report::buildReportPdf(sampleContent());
        const QByteArray content = pdftools::inflatedStreams(pdf.bytes);

        // The string operand of Tj is matched with its closing parenthesis, so the blank before it
        // counts. The OS Name line ends in one and the OS Version line must not.
        QVERIFY(content.contains("(OS Name: Android ) Tj"));
        QVERIFY(!content.contains("(OS Version: 14 ) Tj"));
        // Title 26 bold, Diagnose ID 18, headings 22 bold, lines and boxes 12.
        QCOMPARE(content.count(" 26 Tf"), 1);
        QCOMPARE(content.count(" 18 Tf"), 1);
        // The four headings are Hardware Details, Software Information, Hardware Check and Report
        // Details; a new section changes this count and the rule count below.
        QCOMPARE(content.count(" 22 Tf"), 4);
        // Four check boxes: a 1 pt border and bold text, each in its status colour.
        const QList<QByteArray> colours{"0.29804 0.68627 0.31373", "0.95686 0.26275 0.21176",
                                        "0.97647 0.65882 0.1451", "0.61961 0.61961 0.61961"};
        // Starting at the heading keeps colours set earlier in the stream out of the search. The
        // list below follows the order of the sample checks: passed, failed, then the two skipped
        // values -1 and -2.
        qsizetype at = content.indexOf("(Hardware Check) Tj");
        QVERIFY(at > 0);
        for (const QByteArray &rgb : colours) {
            const qsizetype stroke = content.indexOf(rgb + " RG", at);
            const qsizetype fill = content.indexOf(rgb + " rg", at);
            // RG sets the stroke colour and rg the fill colour, so each box has to set its border
            // colour before its text colour. Moving on from the fill then makes the next colour
            // belong to a later box.
            QVERIFY2(stroke > at && fill > stroke, (rgb + "\n" + content.mid(at, 600)).constData());
            at = fill;
        }
        // The newlines on both sides tie the match to a whole operator line, so a width such as 11
        // is not counted as 1.
        QCOMPARE(content.count("\n1 w\n"), 4);
        // Four rules of 2 pt across the column from x 80.69 to 514.58.
        QCOMPARE(content.count("\n2 w\n"), 4);
        // The back-reference \1 demands the same y at both ends, so only horizontal lines count.
        // The open digits after 80.69 and 514.58 leave room for more decimals.
        const QRegularExpression ruleLine(QStringLiteral("80\\.69\\d* ([\\d.]+) m\\n514\\.58\\d* \\1 l"));
        QCOMPARE(QString::fromLatin1(content).count(ruleLine), 4);
    }

    void fontsAreStandardAndNotEmbedded()
    {
        if (!pdftools::available())
            QSKIP("poppler-utils (pdftotext, pdffonts, pdfinfo) are not installed");
        const QString path = write(report::buildReportPdf(sampleContent()), QStringLiteral("fonts.pdf"));
        const QStringList lines = pdftools::run(QStringLiteral("pdffonts"), {path}).split(u'\n', Qt::SkipEmptyParts);
        QStringList fonts;
        // The first two lines of pdffonts output are the column titles and the dashes under them.
        for (const QString &line : lines.mid(2)) {
            // Collapsing the padding makes the columns splittable by single blanks. "Type 1" takes
            // two places, so the indexes run name 0, type 1 and 2, encoding 3, emb 4.
            const QStringList cols = line.simplified().split(u' ');
            // name type(2 words) encoding emb sub uni object id
            QVERIFY2(cols.size() >= 6, qPrintable(line));
            fonts << cols[0] + u' ' + cols[4];
        }
        // Sorting makes the comparison independent of the order in which the fonts are listed. A
        // blank sorts before a hyphen, so plain Helvetica comes first.
        fonts.sort();
        QCOMPARE(fonts, QStringList({"Helvetica no", "Helvetica-Bold no"}));
    }

    void oneA4Page()
    {
        if (!pdftools::available())
            QSKIP("poppler-utils (pdftotext, pdffonts, pdfinfo) are not installed");
        const QString path = write(report::buildReportPdf(sampleContent()), QStringLiteral("info.pdf"));
        const QString info = pdftools::run(QStringLiteral("pdfinfo"), {path});
        // The newline in the pattern ends the number, so 10 or 12 pages do not pass as 1.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595\\.2\\d* x 841\\.89\\d* pts \\(A4\\)"))),
                 qPrintable(info));
        QVERIFY(!info.contains(QStringLiteral("Title:")));
    }

    void textOutsideLatin1IsReplaced()
    {
        if (!pdftools::available())
            QSKIP("poppler-utils (pdftotext, pdffonts, pdfinfo) are not installed");
        ReportContent content = sampleContent();
        content.manufacturer = QStringLiteral("小米");
        // The euro sign is outside ISO 8859-1 yet has to survive, as do the accented letters; only
        // the emoji turns into a question mark.
        content.model = QStringLiteral("Ñandú € \U0001F600");
        const report::PdfOutcome pdf = report::buildReportPdf(content);
        QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
        const QString text = pdftools::text(write(pdf, QStringLiteral("latin.pdf")));
        QVERIFY2(text.contains(QStringLiteral("Manufacturer: ??")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Model: Ñandú € ?")), qPrintable(text));
    }

    // Boxes and long lines stay inside the column (x 80.69 .. 514.58) by wrapping.
    void wrapsInsideTheColumn()
    {
        if (!pdftools::available())
            QSKIP("poppler-utils (pdftotext, pdffonts, pdfinfo) are not installed");
        ReportContent content = sampleContent(12);
        // Eight repeats of a 21-character phrase make a 168-character line, too long for the
        // column at the size used for lines.
        content.manufacturer = QString(QStringLiteral("very long maker name ")).repeated(8);
        const report::PdfOutcome pdf = report::buildReportPdf(content);
        QCOMPARE(pdf.itemsLeftOut, 0);
        // With -bbox, pdftotext writes one word element with its page coordinates per word, and
        // "-" sends the result to standard output.
        const QString html = pdftools::run(QStringLiteral("pdftotext"),
                                           {QStringLiteral("-bbox"), write(pdf, QStringLiteral("wrap.pdf")),
                                            QStringLiteral("-")});
        const QRegularExpression word(QStringLiteral(
            "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"[\\d.]+\">([^<]*)</word>"));
        QSet<int> chipRows;
        QSet<int> makerRows;
        int words = 0;
        for (const auto &m : word.globalMatch(html)) {
            ++words;
            // The limits are slightly wider than the column, 80.6 for 80.69 and 514.6 for 514.58,
            // to absorb rounding in the reported coordinates.
            QVERIFY2(m.captured(1).toDouble() >= 80.6 && m.captured(3).toDouble() <= 514.6,
                     qPrintable(m.captured(0)));
            if (m.captured(4).startsWith(QStringLiteral("check_number_")))
                chipRows.insert(qRound(m.captured(2).toDouble()));
            // The y position is rounded to whole points so that words on one row share an entry;
            // the set size is then the number of rows.
            if (m.captured(4) == QStringLiteral("maker"))
                makerRows.insert(qRound(m.captured(2).toDouble()));
        }
        // Guards the loop above: if the pattern matched nothing, its bounds check would never run
        // and the test would say nothing about the column.
        QVERIFY(words > 50);
        QVERIFY2(chipRows.size() >= 3, "twelve boxes need several rows");
        QVERIFY2(makerRows.size() >= 2, "the long line wraps");
    }

    // The page never continues, and nothing leaves it unseen: the details and the date
    // always close the page, and the check boxes without room are counted on it.
    void overflowIsCountedOnThePage_data()
    {
        QTest::addColumn<int>("checks");
        QTest::addColumn<bool>("allShown");
        QTest::newRow("few fit whole") << 12 << true;
        QTest::newRow("300 checks") << 300 << false;
        QTest::newRow("20 000 checks") << 20000 << false;
    }

    void overflowIsCountedOnThePage()
    {
        QFETCH(int, checks);
        QFETCH(bool, allShown);
        if (!pdftools::available())
            QSKIP("poppler-utils (pdftotext, pdffonts, pdfinfo) are not installed");
        const report::PdfOutcome pdf = report::buildReportPdf(sampleContent(checks));
        QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
        // Checks without room are reported in checksNotShown, apart from itemsLeftOut, which stays
        // 0 even with 20000 checks.
        QCOMPARE(pdf.itemsLeftOut, 0);
        const QString path = write(pdf, QStringLiteral("full_%1.pdf").arg(checks));
        QVERIFY(pdftools::run(QStringLiteral("pdfinfo"), {path})
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
        const QString text = pdftools::text(path);

        // Boxes read back in order; the first ones missing are exactly the counted ones.
        static const QRegularExpression box(QStringLiteral("check_number_(\\d+): "));
        int shown = 0;
        for (auto it = box.globalMatch(text); it.hasNext();) {
            // Each box number must equal the count so far, which proves the boxes are an unbroken
            // run from 0. If 40 of 300 are shown, they are 0 to 39 and checksNotShown must be 260.
            QCOMPARE(it.next().captured(1).toInt(), shown);
            ++shown;
        }
        QCOMPARE(pdf.checksNotShown, checks - shown);
        if (allShown) {
            QCOMPARE(shown, checks);
            QVERIFY(!text.contains(QStringLiteral("more check")));
        } else {
            QVERIFY(shown > 0);
            QVERIFY(shown < checks);
        }

        // When boxes are missing, the line giving their number has to stand between the check
        // heading and the details, not at the foot of the page.
        const QStringList closing = allShown ? QStringList{"Hardware Check", "Report Details", "Diagnostic Date: 2024-05-02 10:11:12"}
                                             : QStringList{"Hardware Check",
                                                           report::moreChecksText(checks - shown),
                                                           "Report Details",
                                                           "Diagnostic Date: 2024-05-02 10:11:12"};
        qsizetype at = 0;
        for (const QString &piece : closing) {
            const qsizetype found = text.indexOf(piece, at);
            QVERIFY2(found >= 0, qPrintable(QStringLiteral("missing or out of order: ") + piece + "\n" + text.right(400)));
            at = found + piece.size();
        }
    }

    // The run's outcome closes the details, in the language of the export, in the status
    // colour, on one line; the page stays one page whatever the checks.
    void outcomeClosesTheDetails_data()
    {
        // The checks column doubles as a selector: 0 takes the four sample checks, a positive
        // value generates that many, -1 takes one passed and one skipped check, and -2 takes none.
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("checks");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QByteArray>("rgb");

        const QByteArray red = "0.95686 0.26275 0.21176";
        const QByteArray green = "0.29804 0.68627 0.31373";
        QTest::newRow("English") << "en" << 0 << "1 check failed: wifi" << red;
        QTest::newRow("Spanish") << "es" << 0 << QStringLiteral("1 comprobación fallida: wifi") << red;
        // Every third check fails: 100 of 300, named as far as one line holds.
        QTest::newRow("many failures") << "en" << 300 << "100 checks failed: check_number_0, " << red;
        // One of the two checks in this row is skipped, so a skipped check does not stop the
        // outcome from reading as all passed.
        QTest::newRow("all passed") << "en" << -1 << "All checks passed" << green;
        QTest::newRow("no checks") << "en" << -2 << "" << QByteArray();
    }
    void outcomeClosesTheDetails()
    {
        QFETCH(QString, language);
        QFETCH(int, checks);
        QFETCH(QString, outcome);
        QFETCH(QByteArray, rgb);
        if (!pdftools::available())
            QSKIP("poppler-utils (pdftotext, pdffonts, pdfinfo) are not installed");
        ReportContent content = sampleContent(std::max(checks, 0));
        if (checks == -1)
            content = ReportContent::fromRecord({{"createdAt", "2024-05-02 10:11:12"}},
                                                {json::parse(R"({"camera":1})"), json::parse(R"({"nfc":-1})")});
        if (checks == -2)
            content = ReportContent::fromRecord({{"createdAt", "2024-05-02 10:11:12"}}, {});
        // Set after the content is chosen, because the assignments above replace the whole object
        // and would discard the language.
        content.languageCode = language;
        const report::PdfOutcome pdf = report::buildReportPdf(content);
        QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
        QCOMPARE(pdf.itemsLeftOut, 0);
        const QString path = write(pdf, QStringLiteral("outcome_%1.pdf").arg(QTest::currentDataTag()));
        QVERIFY(pdftools::run(QStringLiteral("pdfinfo"), {path})
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
        const QString text = pdftools::text(path);
        // The date label is searched in English for the Spanish row too; in this test only the
        // outcome line changes with the language.
        const QString date = QStringLiteral("Diagnostic Date: 2024-05-02 10:11:12");
        QVERIFY2(text.contains(date), qPrintable(text.right(300)));
        const QStringList after = text.mid(text.indexOf(date) + date.size()).split(u'\n', Qt::SkipEmptyParts);
        if (outcome.isEmpty()) {
            QVERIFY2(after.isEmpty() || !after.first().contains(QStringLiteral("check")), qPrintable(after.join(u'|')));
            return;
        }
        // One line, straight after the date.
        QVERIFY2(!after.isEmpty() && after.first().startsWith(outcome), qPrintable(after.join(u'|')));
        if (checks > 0) {
            static const QRegularExpression tail(QStringLiteral(" \\+ (\\d+) more$"));
            // The names that fit plus the number after the plus sign must make up all 100
            // failures: with 5 names the line has to end in "+ 95 more".
            const QRegularExpressionMatch more = tail.match(after.first());
            QVERIFY2(more.hasMatch(), qPrintable(after.first()));
            const int named = int(after.first().count(QStringLiteral("check_number_")));
            QCOMPARE(named + more.captured(1).toInt(), 100);
        }
        // Bold 12 in the status colour.
        const QByteArray stream = pdftools::inflatedStreams(pdf.bytes);
        // The status colours also appear in the check boxes higher up, so the search starts at the
        // date line, where only the outcome can follow.
        const qsizetype dateAt = stream.lastIndexOf("(Diagnostic Date: ");
        QVERIFY(dateAt > 0);
        QVERIFY2(stream.indexOf(rgb + " rg", dateAt) > dateAt, stream.mid(dateAt, 300).constData());
    }

    void moreChecksLine()
    {
        // One check takes the singular and 270 the plural; the overflow test looks for this same
        // wording on the page.
        QCOMPARE(report::moreChecksText(1), QStringLiteral("+ 1 more check, see the results file"));
        QCOMPARE(report::moreChecksText(270), QStringLiteral("+ 270 more checks, see the results file"));
    }
};

// The guiless main creates a QCoreApplication, so the tests need no display. The .moc include
// below is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestPdfReportWriter)
#include "tst_pdfreportwriter.moc"
