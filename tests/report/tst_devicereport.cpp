// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "Console.h"
#include "DeviceReport.h"
#include "WorkerHold.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTemporaryDir>
#include <QTest>

using json = nlohmann::ordered_json;

namespace {

// What the code under test printed, one entry per line. keepLine fills it while it is the
// console's sink, and init() empties it so that no line leaks from one test into the next.
QStringList g_lines;
void keepLine(const QString &line)
{
    g_lines << line;
}

// Builds a record as the page receives it. An invalid QVariant leaves the iemi key out altogether,
// while an empty QString is a valid value and is stored, so both cases can be tested.
QVariantMap sampleRecord(const QVariant &iemi)
{
    QVariantMap record{{"id", 7},
                       {"manufacturer", "Google"},
                       {"model", "Pixel 7"},
                       {"sno", "28011FDH2000AB"},
                       {"createdAt", "2024-05-02 10:11:12"}};
    if (iemi.isValid())
        record.insert("iemi", iemi);
    return record;
}

// One check for each status the report tells apart: passed, failed, and the two kinds of skipped.
// Only wifi fails, and its value is text, so both spellings are in use.
QVariant sampleChecks()
{
    // The doubled braces matter: nlohmann reads a list of pairs that start with a string as an
    // object, so each element becomes {"camera":1} and the like.
    const HardwareCheckList checks{json{{"camera", 1}}, json{{"wifi", "0"}}, json{{"nfc", -1}},
                                   json{{"infrared", -2}}};
    return QVariant::fromValue(checks);
}

// Every file below a folder, relative to it.
QStringList filesBelow(const QString &root)
{
    QStringList files;
    // Lists files, not folders, so a tree of empty folders gives an empty list. Tests that care
    // about a folder check it with isDir().
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    // The iterator promises no order; sorting makes the list comparable with the sorted
    // expectation in exportFlow().
    files.sort();
    return files;
}

// What an export meets. The three middle values prepare the work folder on disk; NothingOpensIt
// leaves the disk alone and makes the opener report failure.
enum class Setup { Nothing, OldFileInPlace, ReportFolderIsAFile, TargetIsAFolder, NothingOpensIt };

} // namespace

// Lets a Setup travel through a test data column. The macro has to stand at global scope, hence
// after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Setup)

class TestDeviceReport : public QObject {
    Q_OBJECT

    QString m_oldCurrent;
    // The folder that is current while a test runs. It is made anew by init() and deleted by
    // cleanup().
    std::unique_ptr<QTemporaryDir> m_work;

private slots:
    // Qt Test calls this before each test function and before each of its data rows, so every row
    // starts with an empty folder and no console lines.
    void init()
    {
        m_work = std::make_unique<QTemporaryDir>();
        QVERIFY(m_work->isValid());
        m_oldCurrent = QDir::currentPath();
        // The export builds its dellivorn folder below the current folder; moving there keeps its
        // files inside the temporary folder.
        QVERIFY(QDir::setCurrent(m_work->path()));
        g_lines.clear();
        console::setSink(keepLine);
    }

    void cleanup()
    {
        // The sink goes first, so nothing is recorded after the test. The old current folder is
        // restored before the temporary one is deleted, because some systems refuse to remove a
        // folder that is in use as the current one.
        console::setSink(nullptr);
        QDir::setCurrent(m_oldCurrent);
        m_work.reset();
    }

    void pageItemsInOrder()
    {
        DeviceReport report;
        QVariantMap record = sampleRecord(QString());
        // Removing the key gives "Manufacturer: null" below, while the empty IMEI set one step
        // earlier gives "IMEI: " with nothing behind it.
        record.remove("manufacturer");
        report.setRecord(record);

        QStringList shown;
        for (const QVariant &entry : report.items()) {
            const QVariantMap item = entry.toMap();
            // Flattens an item to one string so that a mismatch is easy to read. A key the item
            // lacks reads as empty text or 0; the chips item therefore comes out as "chips|||0||".
            shown << QStringLiteral("%1|%2|%3|%4|%5|%6")
                         .arg(item["kind"].toString(), item["text"].toString(), item["icon"].toString())
                         .arg(item["iconSize"].toInt())
                         .arg(item["textStyle"].toString(), item["colorRole"].toString());
        }
        const QStringList expected{
            "title|Device Diagnostic Report||0|largeTitle|onBackground",
            "line|Diagnose ID: |info_outline|32|mediumBody|onSurface",
            "heading|Hardware Details||0|mediumTitle|onBackground",
            "line|Manufacturer: null|build_circle|0|mediumBody|onSurface",
            "line|Type: Smartphone|device_unknown|0|mediumBody|onSurface",
            "line|Model: Pixel 7|model_training|0|mediumBody|onSurface",
            "line|IMEI: |confirmation_num|0|mediumBody|onSurface",
            "heading|Software Information||0|mediumTitle|onBackground",
            "line|OS Name: Android|phone_android|0|mediumBody|onSurface",
            "line|OS Version: 14|system_update_alt|0|mediumBody|onSurface",
            "heading|Hardware Check||0|mediumTitle|onBackground",
            "chips|||0||",
            "heading|Report Details||0|mediumTitle|onBackground",
            "line|Diagnostic Date: 2024-05-02 10:11:12|calendar_today|0|mediumBody|onSurface",
            "button|Download Report|download|0||onPrimary",
        };
        // Without checks there is no outcome item after the title, yet the heading and the chips
        // item remain, with zero chip rows.
        QCOMPARE(shown, expected);
        QCOMPARE(report.chipRows()->rowCount(), 0);
    }

    // With checks, the run's outcome follows the title: how many and which failed; the page
    // words it for its language and width.
    void outcomeItemFollowsTheTitle()
    {
        DeviceReport report;
        report.setRecord(sampleRecord(QStringLiteral("1")));
        report.setHardwareChecks(sampleChecks());
        const QVariantList items = report.items();
        QCOMPARE(items.at(0).toMap().value("kind").toString(), QStringLiteral("title"));
        const QVariantMap outcome = items.at(1).toMap();
        QCOMPARE(outcome.value("kind").toString(), QStringLiteral("outcome"));
        // Skipped checks count, so sampleChecks() gives 4, and its one failure is wifi.
        QCOMPARE(outcome.value("checks").toInt(), 4);
        QCOMPARE(outcome.value("failed").toStringList(), QStringList{QStringLiteral("wifi")});
        // The diagnose line has moved from place 1 to place 2. Its value comes from iemi, here
        // "1", and not from the record's id, which is 7.
        QCOMPARE(items.at(2).toMap().value("text").toString(), QStringLiteral("Diagnose ID: 1"));
        // An empty list must take the outcome away again, not leave the previous one standing.
        report.setHardwareChecks(QVariant::fromValue(HardwareCheckList{}));
        QCOMPARE(report.items().at(1).toMap().value("kind").toString(), QStringLiteral("line"));
    }

    // The list page hands over a HardwareCheckList; a QML test hands over a JS array.
    void chipsFromEitherForm_data()
    {
        QTest::addColumn<QVariant>("checks");
        QTest::newRow("check list") << sampleChecks();
        // A JS array arrives as a list of maps. QVariantMap sorts its keys, which does no harm
        // here because each map holds a single one.
        QTest::newRow("list from QML") << QVariant(QVariantList{QVariantMap{{"camera", 1}}, QVariantMap{{"wifi", "0"}},
                                                                QVariantMap{{"nfc", -1}}, QVariantMap{{"infrared", -2}}});
    }

    void chipsFromEitherForm()
    {
        QFETCH(QVariant, checks);
        DeviceReport report;
        report.setHardwareChecks(checks);

        // Wide enough for one row: the model's rows then hold every chip in order.
        report.chipRows()->setWidth(100000);
        QCOMPARE(report.chipRows()->rowCount(), 1);
        QStringList shown;
        // A row hands out its chips as a list of maps under ChipsRole; index 0 is the one row that
        // the large width leaves.
        const QVariantList row =
            report.chipRows()->data(report.chipRows()->index(0), CheckChipRows::ChipsRole).toList();
        for (const QVariant &entry : row) {
            const QVariantMap chip = entry.toMap();
            // Writes the colour alpha first, so 0xFF4CAF50 shows as #ff4caf50.
            shown << chip["text"].toString() + u' ' + chip["color"].value<QColor>().name(QColor::HexArgb);
        }
        QCOMPARE(shown, QStringList({"camera: Passed #ff4caf50", "wifi: Failed #fff44336", "nfc: Skipped #fff9a825",
                                     "infrared: Skipped #ff9e9e9e"}));
    }

    void exportFlow_data()
    {
        QTest::addColumn<QVariant>("iemi");
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("answer"); // %1: a folder outside the work folder; "url:" a bare url
        QTest::addColumn<QString>("written"); // relative to the work folder; empty: no file
        QTest::addColumn<bool>("dialogShown");

        const QString imei = QStringLiteral("351234567890123");
        const QString inImeiFolder = QStringLiteral("dellivorn/351234567890123/");
        QTest::newRow("cancel") << QVariant(imei) << Setup::Nothing << false << "" << "" << true;
        // Only the file name of the answer is used: the folder chosen in the dialog is dropped and
        // the file lands in the IMEI's folder.
        QTest::newRow("path elsewhere") << QVariant(imei) << Setup::Nothing << true << "%1/chosen.pdf"
                                        << inImeiFolder + "chosen.pdf" << true;
        // The file is written and kept even when no program opens it.
        QTest::newRow("nothing opens it") << QVariant(imei) << Setup::NothingOpensIt << true << "%1/chosen.pdf"
                                          << inImeiFolder + "chosen.pdf" << true;
        QTest::newRow("file url") << QVariant(imei) << Setup::Nothing << true << "file://%1/chosen.pdf"
                                  << inImeiFolder + "chosen.pdf" << true;
        // Qt Quick's own dialog answers with a url that has no scheme.
        QTest::newRow("bare url, < > & ? # %") << QVariant(imei) << Setup::Nothing << true
                                             << "url:%1/<i>mine & co? #1 100%.pdf"
                                             << inImeiFolder + "<i>mine & co? #1 100%.pdf" << true;
        // Here the url is percent-encoded, and the name must be decoded once: %3C becomes <, %23
        // becomes # and %25 becomes %.
        QTest::newRow("file url, < > & # %") << QVariant(imei) << Setup::Nothing << true
                                             << "file:%1/%3Ci%3Emine%20&%20co%20%231%20100%25.pdf"
                                             << inImeiFolder + "<i>mine & co #1 100%.pdf" << true;
        // The name is taken as it was given; no ".pdf" is added.
        QTest::newRow("no extension") << QVariant(imei) << Setup::Nothing << true << "%1/report"
                                      << inImeiFolder + "report" << true;
        QTest::newRow("replaces a file") << QVariant(imei) << Setup::OldFileInPlace << true << "%1/chosen.pdf"
                                         << inImeiFolder + "chosen.pdf" << true;
        // An empty IMEI adds no folder level, so the file goes straight into dellivorn.
        QTest::newRow("empty imei") << QVariant(QString()) << Setup::Nothing << true << "%1/chosen.pdf"
                                    << "dellivorn/chosen.pdf" << true;
        // A record without the key behaves like an empty IMEI; no folder called "null" appears,
        // although the page shows that word for missing values.
        QTest::newRow("no imei") << QVariant() << Setup::Nothing << true << "%1/chosen.pdf"
                                 << "dellivorn/chosen.pdf" << true;
        // From here on an IMEI that is unfit as a single folder name ends the export before the
        // dialog is asked for, so accept plays no part.
        QTest::newRow("imei ../x") << QVariant("../x") << Setup::Nothing << true << "%1/chosen.pdf" << "" << false;
        QTest::newRow("imei a/b") << QVariant("a/b") << Setup::Nothing << true << "%1/chosen.pdf" << "" << false;
        QTest::newRow("imei a\\b") << QVariant("a\\b") << Setup::Nothing << true << "%1/chosen.pdf" << "" << false;
        QTest::newRow("imei absolute") << QVariant("/abs") << Setup::Nothing << true << "%1/chosen.pdf" << ""
                                       << false;
        QTest::newRow("imei ..") << QVariant("..") << Setup::Nothing << true << "%1/chosen.pdf" << "" << false;
        // The page would show the number 351234 as text, but the export refuses an IMEI that is
        // not stored as text.
        QTest::newRow("imei not a text") << QVariant(351234) << Setup::Nothing << true << "%1/chosen.pdf" << ""
                                         << false;
        // The answer ends in a slash and so holds no file name. This comes to light after the
        // dialog, hence dialogShown is true and yet nothing is written.
        QTest::newRow("answer is a folder") << QVariant(imei) << Setup::Nothing << true << "%1/" << "" << true;
        QTest::newRow("answer ends in ..") << QVariant(imei) << Setup::Nothing << true << "file://%1/.." << ""
                                           << true;
        // A file stands where the folder should be made, so the export fails before it can suggest
        // a place.
        QTest::newRow("report folder is a file") << QVariant(imei) << Setup::ReportFolderIsAFile << true
                                                 << "%1/chosen.pdf" << "" << false;
        // The folder exists and the dialog is shown; it is the write that fails, because a folder
        // already has the chosen name.
        QTest::newRow("target is a folder") << QVariant(imei) << Setup::TargetIsAFolder << true << "%1/chosen.pdf"
                                            << "" << true;
    }

    void exportFlow()
    {
        QFETCH(QVariant, iemi);
        QFETCH(Setup, setup);
        QFETCH(bool, accept);
        QFETCH(QString, answer);
        QFETCH(QString, written);
        QFETCH(bool, dialogShown);

        // Stands for the place the user picks in the dialog; it must still be empty at the end.
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        const QString work = m_work->path();
        const QString imeiFolder = work + QStringLiteral("/dellivorn/351234567890123");
        QStringList prepared;
        // Both remaining setups need nothing on disk, and the export has to make its folders
        // itself.
        if (setup != Setup::Nothing && setup != Setup::NothingOpensIt) {
            QVERIFY(QDir(work).mkdir(QStringLiteral("dellivorn")));
            if (setup == Setup::ReportFolderIsAFile) {
                QFile blocker(imeiFolder);
                QVERIFY(blocker.open(QIODevice::WriteOnly));
                // The blocking file must survive the failed export, so it belongs to the files
                // expected at the end.
                prepared << QStringLiteral("dellivorn/351234567890123");
            } else {
                QVERIFY(QDir(work).mkdir(QStringLiteral("dellivorn/351234567890123")));
            }
            // The old file is not put into prepared: its row already names chosen.pdf as written,
            // and the list would otherwise hold it twice.
            if (setup == Setup::OldFileInPlace) {
                QFile old(imeiFolder + QStringLiteral("/chosen.pdf"));
                QVERIFY(old.open(QIODevice::WriteOnly));
                old.write("old content that is longer than nothing");
            }
            if (setup == Setup::TargetIsAFolder)
                QVERIFY(QDir(imeiFolder).mkdir(QStringLiteral("chosen.pdf")));
        }

        QStringList opened;
        const bool opens = setup != Setup::NothingOpensIt;
        // The opener is passed in, so no real program starts. It records the path and answers
        // whether a program could open it.
        DeviceReport report([&opened, opens](const QString &path) {
            opened << path;
            return opens;
        });
        report.setRecord(sampleRecord(iemi));
        report.setHardwareChecks(sampleChecks());
        QSignalSpy noteShown(&report, &DeviceReport::exportNoteShown);
        QList<QUrl> suggested;
        // arg() replaces the lowest-numbered marker, which is %1; the escapes of the encoded url,
        // such as %20 and %3C, stay untouched.
        const QString answerText = answer.arg(elsewhere.path());
        // Answered at once, from inside the request: the export must still hear it.
        connect(&report, &DeviceReport::saveFileRequested, &report, [&](const QUrl &file) {
            suggested << file;
            // "url:" is this table's own mark and is cut off. In the QUrl that is left, "?" and
            // "#" start the query and the fragment, so the path alone would end at "co" and the
            // full name has to be put together again.
            if (accept && answerText.startsWith("url:"))
                report.acceptSaveDialog(QVariant(QUrl(answerText.mid(4))));
            else if (accept)
                report.acceptSaveDialog(answerText.startsWith("file:") ? QVariant(QUrl(answerText))
                                                                        : QVariant(answerText));
            else
                report.rejectSaveDialog();
        });

        // Runs an event loop until the export has ended, so the checks below see its final state.
        QCoro::waitFor(report._downloadReport());

        QCOMPARE(suggested.size(), dialogShown ? 1 : 0);
        if (dialogShown) {
            // The suggested file must lie in a folder that exists, which the export has made
            // before asking.
            const QString folder = QFileInfo(suggested[0].toLocalFile()).path();
            QCOMPARE(suggested[0].fileName(), QStringLiteral("device_diagnostic_report.pdf"));
            QVERIFY(QFileInfo(folder).isDir());
        }
        QVERIFY(filesBelow(elsewhere.path()).isEmpty());

        // Starts from the files that were there before; a failed or cancelled export must leave
        // exactly these.
        QStringList expectedFiles = prepared;
        if (!written.isEmpty())
            expectedFiles << written;
        expectedFiles.sort();
        QCOMPARE(filesBelow(work), expectedFiles);

        // The page's note says the same as the console, once.
        QCOMPARE(noteShown.count(), accept ? 1 : 0);
        if (!written.isEmpty()) {
            // Console and note show the path with the system's own separators, while the opener is
            // handed the path with "/".
            const QString target = QDir::toNativeSeparators(work + u'/' + written);
            QStringList lines{QStringLiteral("Report downloaded to ") + target};
            if (!opens)
                lines << QStringLiteral("No program could open the report: ") + target;
            QCOMPARE(g_lines, lines);
            QCOMPARE(opened, QStringList{work + u'/' + written});
            const QString name = QFileInfo(written).fileName();
            const QString folder = QDir::toNativeSeparators(QFileInfo(work + u'/' + written).path());
            QCOMPARE(report.exportNoteKind(), opens ? QStringLiteral("saved") : QStringLiteral("notOpened"));
            // Both values go in with one arg() call, so a "%" in the file name is not taken for a
            // marker.
            QCOMPARE(report.exportNote(), (opens ? QStringLiteral("Report saved as %1 in %2")
                                                 : QStringLiteral("Report saved as %1 in %2, but no program could open it"))
                                                  .arg(name, folder));
            QFile file(work + u'/' + written);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.readAll().startsWith("%PDF-"));
        } else if (!accept) {
            QCOMPARE(g_lines, QStringList{QStringLiteral("User canceled the save dialog")});
            // The folder made for the suggestion stays after a cancel; no file does.
            QVERIFY(QFileInfo(imeiFolder).isDir());
            QVERIFY(opened.isEmpty());
            QCOMPARE(report.exportNote(), QString());
            QCOMPARE(report.exportNoteKind(), QString());
        } else {
            QCOMPARE(g_lines.size(), 1);
            // "Error: " is 7 characters long, so a longer line means that a reason follows. The
            // note repeats that reason, cut out with mid(7).
            QVERIFY2(g_lines[0].startsWith(QStringLiteral("Error: ")) && g_lines[0].size() > 7,
                     qPrintable(g_lines[0]));
            QVERIFY(opened.isEmpty());
            QCOMPARE(report.exportNoteKind(), QStringLiteral("notSaved"));
            QCOMPARE(report.exportNote(), QStringLiteral("The report could not be saved: ") + g_lines[0].mid(7));
        }
        // A refused IMEI never leads out of the dellivorn folder.
        QVERIFY(!QFileInfo::exists(work + QStringLiteral("/x")));
        // An absolute IMEI must not replace the base path and create a folder at the root.
        QVERIFY(!QFileInfo::exists(QStringLiteral("/abs")));
    }

    // The note in each language: the file's name and folder, or the reason, put in as they
    // come (a name with "%1" in it stays as it is).
    void exportNoteTexts_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        using Outcome = report::ExportNote::Outcome;
        const QString folder = QStringLiteral("/bench/dellivorn/351234567890123");
        // The file name contains %1 and %2. Filling the folder in with a second arg() call would
        // replace the %2 inside the name.
        QTest::newRow("saved, en") << int(Outcome::Saved) << "en"
                                   << "Report saved as a %1 b%2.pdf in /bench/dellivorn/351234567890123";
        QTest::newRow("saved, es") << int(Outcome::Saved) << "es"
                                   << "Informe guardado como a %1 b%2.pdf en /bench/dellivorn/351234567890123";
        QTest::newRow("not opened, en")
                << int(Outcome::SavedNotOpened) << "en"
                << "Report saved as a %1 b%2.pdf in /bench/dellivorn/351234567890123, but no program could open it";
        QTest::newRow("not opened, es") << int(Outcome::SavedNotOpened) << "es"
                                        << "Informe guardado como a %1 b%2.pdf en /bench/dellivorn/351234567890123, "
                                           "pero ningún programa ha podido abrirlo";
        QTest::newRow("not saved, en") << int(Outcome::NotSaved) << "en"
                                       << "The report could not be saved: /x/r.pdf: No space left on device";
        QTest::newRow("not saved, es") << int(Outcome::NotSaved) << "es"
                                       << "No se ha podido guardar el informe: /x/r.pdf: No space left on device";
        QTest::newRow("another language reads English") << int(Outcome::Saved) << "fr"
                                                         << "Report saved as a %1 b%2.pdf in " + folder;
        // The note's name, folder and reason are filled in here as well, so the empty text follows
        // from the outcome alone.
        QTest::newRow("none") << int(Outcome::None) << "es" << "";
    }

    void exportNoteTexts()
    {
        QFETCH(int, outcome);
        QFETCH(QString, language);
        QFETCH(QString, text);
        // All parts are set for each outcome; a text that picks the wrong one, such as the reason
        // for a saved file, then differs from the table.
        report::ExportNote note{report::ExportNote::Outcome(outcome), QStringLiteral("a %1 b%2.pdf"),
                                QStringLiteral("/bench/dellivorn/351234567890123"),
                                QStringLiteral("/x/r.pdf: No space left on device")};
        QCOMPARE(report::exportNoteText(note, language), text);
    }

    // The note follows the language chosen while it shows, until it is put away; the next
    // export's note is shown anew.
    void exportNoteFollowsTheLanguage()
    {
        // An opener that returns false gives the longest note, with both a file name and an extra
        // clause to translate.
        DeviceReport report([](const QString &) { return false; });
        report.setRecord(sampleRecord(QStringLiteral("351234567890123")));
        QSignalSpy changed(&report, &DeviceReport::exportNoteChanged);
        QSignalSpy shown(&report, &DeviceReport::exportNoteShown);
        // Runs one export to its end, answering with the given name. The connection is taken down
        // afterwards; otherwise the next export's request would be answered twice.
        const auto exportAs = [&report](const QString &name) {
            auto answer = connect(&report, &DeviceReport::saveFileRequested, &report,
                                  [&report, name] { report.acceptSaveDialog(name); });
            QCoro::waitFor(report._downloadReport());
            disconnect(answer);
        };
        exportAs(QStringLiteral("first.pdf"));
        QCOMPARE(shown.count(), 1);
        const QString folder = QDir::toNativeSeparators(m_work->path() + QStringLiteral("/dellivorn/351234567890123"));
        QCOMPARE(report.exportNote(), QStringLiteral("Report saved as first.pdf in %1, but no program could open it")
                                              .arg(folder));
        // The note is worded anew for the language while its kind stays. It is not announced
        // again, so the count of exportNoteShown remains 1.
        report.setLanguageCode(QStringLiteral("es"));
        QCOMPARE(report.exportNote(),
                 QStringLiteral("Informe guardado como first.pdf en %1, pero ningún programa ha podido abrirlo")
                         .arg(folder));
        QCOMPARE(report.exportNoteKind(), QStringLiteral("notOpened"));
        QCOMPARE(shown.count(), 1);

        report.dismissExportNote();
        QCOMPARE(report.exportNote(), QString());
        QCOMPARE(report.exportNoteKind(), QString());
        // Dismissing the note may itself signal a change, so the count is taken after it and
        // compared with the count after the language switch.
        const int changes = int(changed.count());
        report.setLanguageCode(QStringLiteral("en"));
        QCOMPARE(changed.count(), changes); // no note, nothing to change

        exportAs(QStringLiteral("first.pdf"));
        // The second note has the same text and kind as the first, yet it must be announced again.
        QCOMPARE(shown.count(), 2);
        QCOMPARE(report.exportNoteKind(), QStringLiteral("notOpened"));
    }

    // The folders are made on a worker: the call returns before the dialog is asked for,
    // and the dialog comes once they exist.
    void foldersMadeOffTheUiThread()
    {
        DeviceReport report;
        report.setRecord(sampleRecord(QStringLiteral("351234567890123")));
        QSignalSpy asked(&report, &DeviceReport::saveFileRequested);
        // While the hold lasts the worker cannot make the folders, which freezes the export
        // between the press and the dialog.
        testing::WorkerHold hold;
        report.downloadReport();
        // Handles what is already queued, so the two checks below show that the export waits for
        // the worker and not just for the next turn of the event loop.
        QCoreApplication::processEvents();
        QCOMPARE(asked.size(), 0);
        QVERIFY(!QFileInfo::exists(m_work->path() + QStringLiteral("/dellivorn")));
        hold.release();
        QVERIFY(asked.wait(5000));
        QVERIFY(QFileInfo(m_work->path() + QStringLiteral("/dellivorn/351234567890123")).isDir());
        // Answers the dialog so that the export ends before the report and the work folder go
        // away.
        report.rejectSaveDialog();
        QTRY_COMPARE(g_lines, QStringList{QStringLiteral("User canceled the save dialog")});
    }

    // Rows take chips while they fit the width, in list order; every chip is in exactly
    // one row, and a chip wider than the width has a row of its own.
    void chipRowsBreakAtTheWidth_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<qreal>("width");
        QTest::newRow("20 000 checks, page width") << 20000 << qreal(900);
        // The width is too small for two chips side by side, so a row may exceed it as long as it
        // holds a single chip.
        QTest::newRow("narrow: one chip a row") << 50 << qreal(10);
        // Before the view has a size the rows must already cover the chips, without an empty row.
        QTest::newRow("no width yet") << 5 << qreal(0);
    }

    void chipRowsBreakAtTheWidth()
    {
        QFETCH(int, count);
        QFETCH(qreal, width);
        HardwareCheckList checks;
        // The names differ in length so that rows break at different places, and the number keeps
        // them distinct. For i = 9 the name is check_xx9 and the status 0.
        for (int i = 0; i < count; ++i)
            checks.push_back(json{{"check_" + std::string(size_t(i % 7), 'x') + std::to_string(i), i % 3}});
        DeviceReport report;
        report.setHardwareChecks(QVariant::fromValue(checks));
        CheckChipRows &rows = *report.chipRows();
        // Set after the checks, so the rows have to be broken for chips already present.
        rows.setWidth(width);
        QCOMPARE(rows.chipCount(), count);
        // The first chip not yet seen in a row. Each row must begin there and end later, and the
        // last must end at count, which rules out gaps, overlaps and empty rows.
        int next = 0;
        for (int row = 0; row < rows.rowCount(); ++row) {
            const auto [begin, end] = rows.rowRange(row);
            QCOMPARE(begin, next);
            QVERIFY(end > begin);
            const QVariantList chips = rows.data(rows.index(row), CheckChipRows::ChipsRole).toList();
            QCOMPARE(chips.size(), end - begin);
            qreal used = 0;
            for (const QVariant &chip : chips)
                used += chip.toMap()["width"].toReal() + CheckChipRows::kSpacing;
            // The loop added a gap after each chip, but n chips have n - 1 gaps between them, so
            // one is taken off.
            used -= CheckChipRows::kSpacing;
            // A width below kTextInset is treated as kTextInset. Beyond that a row may be too wide
            // only when it holds a single chip.
            QVERIFY2(used <= std::max(width, CheckChipRows::kTextInset) || chips.size() == 1,
                     qPrintable(QStringLiteral("row %1 is %2 wide").arg(row).arg(used)));
            // The next chip would not have fit on this row.
            if (end < count) {
                // Rows must also be full: the first chip of the next row, with a gap in front, has
                // to go past the width.
                const QVariantList after = rows.data(rows.index(row + 1), CheckChipRows::ChipsRole).toList();
                QVERIFY(used + CheckChipRows::kSpacing + after[0].toMap()["width"].toReal() > width);
            }
            next = end;
        }
        QCOMPARE(next, count);
        // Guards against a layout that puts one chip in each row: 20000 chips must take fewer than
        // 6666 rows, more than three chips a row on average.
        if (width > 500)
            QVERIFY(rows.rowCount() < count / 3);
    }

    // One save dialog answers one export: a press while an export waits for its file
    // name is refused, so the answer writes one file, once.
    void secondPressWhileWaitingIsRefused()
    {
        QStringList opened;
        DeviceReport report([&opened](const QString &path) {
            opened << path;
            return true;
        });
        report.setRecord(sampleRecord(QStringLiteral("351234567890123")));
        QSignalSpy asked(&report, &DeviceReport::saveFileRequested);
        report.downloadReport();
        // The flag must be set by the time the call returns, before the folders exist, or the
        // press on the next line would start a second export.
        QVERIFY(report.waitingForFileName());
        report.downloadReport(); // before the dialog opened
        // The request may come at once when the folders are made before the export looks.
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, 5000);
        report.downloadReport(); // while it is open
        // Gives a wrongly accepted press time to ask for a dialog of its own before the requests
        // are counted.
        QTest::qWait(100);
        QCOMPARE(asked.size(), 1);
        const int refusals = int(std::count_if(g_lines.cbegin(), g_lines.cend(), [](const QString &line) {
            return line == QStringLiteral("Export refused, another is waiting for its file name: 351234567890123");
        }));
        // One refusal for the press before the dialog and one for the press while it was open.
        QCOMPARE(refusals, 2);

        report.acceptSaveDialog(QStringLiteral("once.pdf"));
        QTRY_COMPARE(opened.size(), 1);
        QVERIFY(!report.waitingForFileName());
        // A second write would come late, so the test waits before it checks that the file was
        // opened once.
        QTest::qWait(100);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(std::count_if(g_lines.cbegin(), g_lines.cend(),
                               [](const QString &line) { return line.startsWith("Report downloaded to "); }),
                 1);

        // Once answered, a new press is an export of its own again.
        g_lines.clear();
        report.downloadReport();
        // The spy still holds the first request, so the new export brings the total to 2.
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 2, 5000);
        report.rejectSaveDialog();
        QTRY_COMPARE(g_lines, QStringList{QStringLiteral("User canceled the save dialog")});
        QVERIFY(!report.waitingForFileName());
    }

    // A page closed while its folders are being made asks for nothing and writes nothing.
    void pageClosedBeforeTheDialog()
    {
        // Held by pointer so that the page can be destroyed in the middle of its export.
        auto report = std::make_unique<DeviceReport>();
        report->setRecord(sampleRecord(QStringLiteral("351234567890123")));
        bool asked = false;
        // The receiver is the test object and the flag a local, so both outlive the report.
        connect(report.get(), &DeviceReport::saveFileRequested, this, [&asked] { asked = true; });
        testing::WorkerHold hold;
        report->downloadReport();
        // The report goes while the worker is still held, so the export must resume without
        // touching it.
        report.reset();
        hold.release();
        // Let the worker end and its result reach the (now ownerless) export.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        // A second pass, for events that were posted while the first one ran.
        QCoreApplication::processEvents();
        // The work already handed to the worker is still carried out; closing the page stops just
        // what would follow it.
        QVERIFY(QFileInfo(m_work->path() + QStringLiteral("/dellivorn/351234567890123")).isDir());
        QVERIFY(!asked);
        // No cancel or error line either: an export without its page ends silently.
        QVERIFY(g_lines.isEmpty());
        QVERIFY(filesBelow(m_work->path()).isEmpty());
    }
};

// Brings up an application object, whose event loop the exports, the signal spies and the timed
// waits above depend on.
QTEST_MAIN(TestDeviceReport)
#include "tst_devicereport.moc"
