// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "DeviceListPageState.h"
#include "DeviceListRules.h"
#include "RecordsTesting.h"
#include "ResultsFile.h"
#include "Console.h"
#include "SqlHelper.h"
#include "TestPaths.h"
#include "Wait.h"
#include "WorkerHold.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTest>

using testing::wait;

namespace {

// Filled by collect() while it is the console sink. It starts empty in each case, so the checks on
// its size count only what that case wrote.
QStringList g_lines;
void collect(const QString &line)
{
    g_lines << line;
}

// Keeps the records' order, so comparing the result checks which records are present and also
// their sequence.
QStringList labels(const QList<DeviceRecord> &records)
{
    QStringList values;
    for (const DeviceRecord &record : records)
        values << devicelist::phoneLabel(record);
    return values;
}

// The old target goes first because QFile::copy() refuses to overwrite. A relative target lands in
// the case's own folder, since init() makes that the working directory.
void copyFixture(const QString &name, const QString &as)
{
    QFile::remove(as);
    QVERIFY(QFile::copy(testpaths::fixture(QStringLiteral("records/") + name), as));
}

} // namespace

// Each case runs against a fresh store with three records, in a temporary folder that is also the
// working directory. Ids follow the order of creation: 1 is the Galaxy A12, 2 the Pixel 7, 3 the
// Galaxy S21. The third serial contains "../" on purpose, for the refusal cases.
class TestDeviceListPageState : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        SqlHelper::initializeDatabaseFactory();
        // detailsReady carries this type as an argument, and the cases read it back from
        // QSignalSpy as a QVariant.
        qRegisterMetaType<HardwareCheckList>();
    }
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        // Must come before the first createItem(): the store keeps its database below the working
        // directory.
        QVERIFY(QDir::setCurrent(m_dir->path()));
        wait(SqlHelper::createItem("samsung", "Galaxy A12", "111", "R58N12ABCDE"));
        wait(SqlHelper::createItem("Google", "Pixel 7", "222", "28021FDH2000"));
        wait(SqlHelper::createItem("samsung", "Galaxy S21", "333", "../secret"));
        // Clearing and attaching the sink come last, so nothing written while the records were
        // created reaches the checks.
        g_lines.clear();
        console::setSink(collect);
    }
    void cleanup()
    {
        console::setSink(nullptr);
        // Close the store while its folder still exists. The next case then opens a new database,
        // where ids count from 1 again.
        wait(RecordsTesting::closeStore());
        QDir::setCurrent(QDir::tempPath());
    }

    void refreshShowsAllRecordsWhateverTheQuery()
    {
        DeviceListPageState state;
        // Constructing the page loads nothing; rows appear only after a refresh.
        QCOMPARE(state.model()->rowCount(), 0);
        wait(state._refreshList());
        QCOMPARE(labels(state.allRecords()), (QStringList {"samsung Galaxy A12", "Google Pixel 7", "samsung Galaxy S21"}));
        state.filterSearchResults("PIXEL");
        QCOMPARE(labels(state.filteredRecords()), QStringList {"Google Pixel 7"});
        // One row is shown at this point. The refresh brings back all three, so it does not keep
        // the search applied.
        wait(state._refreshList());
        QCOMPARE(state.model()->rowCount(), 3);

        const QModelIndex first = state.model()->index(0);
        QCOMPARE(first.data(DeviceRecordListModel::LabelRole).toString(), "samsung Galaxy A12");
        // The creation time differs from run to run, so only the length is checked: ten characters
        // of date and the blank after it.
        QCOMPARE(first.data(DeviceRecordListModel::DateRole).toString().size(), 11);
        QCOMPARE(first.data(DeviceRecordListModel::RecordIdRole).toLongLong(), 1);
        QCOMPARE(first.data(DeviceRecordListModel::RecordRole).toMap().value("sno").toString(), "R58N12ABCDE");
    }

    // Rows shown after a search are the matching records, not the first rows.
    void modelRowsFollowTheSearch()
    {
        DeviceListPageState state;
        wait(state._refreshList());
        state.filterSearchResults("s21");
        QCOMPARE(state.model()->rowCount(), 1);
        QCOMPARE(state.model()->index(0).data(DeviceRecordListModel::RecordIdRole).toLongLong(), 3);
        // An empty query restores every row from the records already loaded, without a new
        // refresh.
        state.filterSearchResults("");
        QCOMPARE(state.model()->rowCount(), 3);
    }

    // Awaiting deleteAndRefresh() covers the deletion but not necessarily the refresh that
    // follows, so the end of that refresh is taken from the refreshed signal.
    void deleteThenRefresh()
    {
        DeviceListPageState state;
        wait(state._refreshList());
        state.filterSearchResults("google");
        // Created after the first refresh was awaited and before the deletion starts, so it can
        // neither count the wrong refresh nor miss the right one.
        QSignalSpy refreshed(&state, &DeviceListPageState::refreshed);
        wait(state.deleteAndRefresh(2));
        // The refresh may already have ended while the deletion was awaited.
        QVERIFY(refreshed.size() > 0 || refreshed.wait(5000));
        QCOMPARE(g_lines, QStringList {"Debug: Delete item with id 2"});
        QCOMPARE(labels(state.filteredRecords()), (QStringList {"samsung Galaxy A12", "samsung Galaxy S21"}));
    }

    void loadChecks()
    {
        copyFixture("logcat_results_R58N12ABCDE.json", "logcat_results_R58N12ABCDE.json");
        DeviceListPageState state;
        // Null means that no load has succeeded yet. A load that finds no file leaves a list that
        // is present but empty, as the end of this case shows.
        QVERIFY(!state.hardwareChecks());
        const HardwareCheckList checks = wait(state._loadHardwareChecks("R58N12ABCDE"));
        // Values keep their JSON type and order: the speaker's "1" stays a string while the
        // camera's 1 stays a number.
        QCOMPARE(devicelist::printedChecks(checks),
                 QStringLiteral(R"([{"camera":1},{"wifi":0},{"nfc":-2},{"speaker":"1"},{"flash":-1}])"));
        QCOMPARE(devicelist::printedChecks(*state.hardwareChecks()), devicelist::printedChecks(checks));
        // One load writes three lines in this order: the file name, the raw content, then the
        // decoded checks.
        QCOMPARE(g_lines.size(), 3);
        QCOMPARE(g_lines[0], " fileName:logcat_results_R58N12ABCDE.json");
        QVERIFY(g_lines[1].startsWith(" json content :[{\"camera\":1}"));
        QVERIFY(g_lines[2].startsWith("hardwarecheck 1 :[{"));

        // A later load for a serial without a file gives no checks.
        QVERIFY(wait(state._loadHardwareChecks("NOFILE")).empty());
        QVERIFY(state.hardwareChecks()->empty());
    }

    // A file that cannot be used, or a serial that is no plain name: refused, and the
    // checks loaded before stay.
    void loadChecksRefused_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("fixture");
        QTest::newRow("truncated JSON") << "BAD1" << "truncated.json";
        QTest::newRow("object at the top") << "BAD2" << "object_top.json";
        QTest::newRow("number element") << "BAD3" << "number_element.json";
        QTest::newRow("NUL after the array") << "BAD4" << "nul_after_array.json";
        QTest::newRow("serial leaving the folder") << "../R58N12ABCDE" << "";
    }
    void loadChecksRefused()
    {
        QFETCH(QString, serial);
        QFETCH(QString, fixture);
        copyFixture("logcat_results_R58N12ABCDE.json", "logcat_results_R58N12ABCDE.json");
        if (!fixture.isEmpty()) {
            copyFixture(fixture, "logcat_results_" + serial + ".json");
        } else {
            // Were the name not refused, it would reach this valid file outside the folder's own names.
            QVERIFY(QDir().mkpath("logcat_results_.."));
            // The name is put together as "logcat_results_" + "../R58N12ABCDE" + ".json", so the
            // first part becomes a folder really called "logcat_results_..".
            copyFixture("logcat_results_R58N12ABCDE.json", "logcat_results_../R58N12ABCDE.json");
        }
        DeviceListPageState state;
        // A good load comes first, so that there are five checks which a refused load could
        // wrongly replace.
        QCOMPARE(wait(state._loadHardwareChecks("R58N12ABCDE")).size(), size_t(5));

        // The error reaches whoever awaits this load. viewDetails() instead turns it into a
        // console line, see viewDetailsRefused().
        QVERIFY_THROWS_EXCEPTION(ResultsFile::Error, wait(state._loadHardwareChecks(serial)));
        QCOMPARE(state.hardwareChecks()->size(), size_t(5));
    }

    void viewDetails()
    {
        copyFixture("logcat_results_R58N12ABCDE.json", "logcat_results_R58N12ABCDE.json");
        DeviceListPageState state;
        wait(state._refreshList());
        QSignalSpy ready(&state, &DeviceListPageState::detailsReady);
        const DeviceRecord record = state.allRecords().first();
        wait(state.loadDetails(record));

        // No further waiting is needed: the signal has been sent by the time loadDetails() ends.
        QCOMPARE(ready.size(), 1);
        QCOMPARE(ready[0][0].toMap(), record);
        const auto checks = ready[0][1].value<HardwareCheckList>();
        QCOMPARE(checks.size(), size_t(5));
        // The record and its id are printed before the load's own three lines, and the list handed
        // to the report comes last.
        QCOMPARE(g_lines.first(), "details " + devicelist::printedRecord(record));
        QCOMPARE(g_lines[1], "device id :1");
        QCOMPARE(g_lines.last(), "hardware chrcks: " + devicelist::printedChecks(checks));
    }

    // A broken or hostile results file, or a refused serial, opens no report: one console
    // line says why, and the page goes on.
    void viewDetailsRefused_data()
    {
        // Index into allRecords(): 1 is the Pixel 7, whose results file is written by the test,
        // and 2 is the record with the serial "../secret".
        QTest::addColumn<int>("row");
        QTest::addColumn<QByteArray>("content"); // of the second record's file
        QTest::addColumn<qint64>("size");        // > 0: the file is grown to this size instead
        QTest::addColumn<QString>("line");

        const QString invalid = QStringLiteral("Invalid results file logcat_results_28021FDH2000.json: ");
        QFile truncated(testpaths::fixture(QStringLiteral("records/truncated.json")));
        QVERIFY(truncated.open(QIODevice::ReadOnly));
        QFile nul(testpaths::fixture(QStringLiteral("records/nul_after_array.json")));
        QVERIFY(nul.open(QIODevice::ReadOnly));
        // About 150 KB; parsing, printing or copying it level by level would overflow the stack.
        const QByteArray deep = "[{\"a\":" + QByteArray(70000, '[') + QByteArray(70000, ']') + "}]";

        // The expected text stops before the JSON parser's own wording, since only the start of
        // the line is compared.
        QTest::newRow("broken file") << 1 << truncated.readAll() << qint64(0) << invalid + "not valid JSON: ";
        QTest::newRow("NUL after the array") << 1 << nul.readAll() << qint64(0)
                                             << invalid + "not valid JSON: NUL byte at offset 12";
        QTest::newRow("nested 70000 deep") << 1 << deep << qint64(0) << invalid + "nested deeper than 257 levels";
        // One byte over the limit, 16777217 against 16777216, so this row pins the exact boundary.
        QTest::newRow("larger than the limit") << 1 << QByteArray() << qint64(ResultsFile::kMaxFileBytes + 1)
                                               << invalid + "larger than 16777216 bytes";
        QTest::newRow("refused serial") << 2 << QByteArray() << qint64(0)
                                        << "Refused results file for serial: ../secret";
    }
    void viewDetailsRefused()
    {
        QFETCH(int, row);
        QFETCH(QByteArray, content);
        QFETCH(qint64, size);
        QFETCH(QString, line);
        QFile file(QStringLiteral("logcat_results_28021FDH2000.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
        if (size > 0)
            QVERIFY(file.resize(size));
        file.close();

        DeviceListPageState state;
        wait(state._refreshList());
        QSignalSpy ready(&state, &DeviceListPageState::detailsReady);
        state.viewDetails(state.allRecords()[row]);
        // viewDetails() returns before the load has ended. The lines excluded here are progress
        // lines, so the wait ends only at the line that tells the outcome.
        QTRY_VERIFY(!g_lines.isEmpty() && !g_lines.last().startsWith(" fileName:")
                    && !g_lines.last().startsWith("details ") && !g_lines.last().startsWith("device id :")
                    && !g_lines.last().startsWith(" json content :"));
        QVERIFY2(g_lines.last().startsWith(line), qPrintable(g_lines.last().left(200)));
        for (const QString &printed : std::as_const(g_lines))
            QVERIFY(!printed.startsWith("hardwarecheck 1 :") && !printed.startsWith("hardware chrcks: "));
        QCOMPARE(ready.size(), 0);
        // This page never had a successful load, so a refusal must leave the list null, not empty.
        QVERIFY(!state.hardwareChecks());

        // The page goes on: another record still opens its report.
        state.filterSearchResults("galaxy");
        QCOMPARE(state.model()->rowCount(), 2);
        copyFixture("logcat_results_R58N12ABCDE.json", "logcat_results_R58N12ABCDE.json");
        // The search narrows only the filtered records. Index 0 of allRecords() is the Galaxy A12
        // whatever is shown.
        state.viewDetails(state.allRecords()[0]);
        // The spy has been counting since before the refusal, so the total of one belongs to this
        // second record.
        QTRY_COMPARE(ready.size(), 1);
        QCOMPARE(ready[0][1].value<HardwareCheckList>().size(), size_t(5));
    }

    // The file is read on a worker: only the file name is written before the call returns.
    void fileReadOffTheUiThread()
    {
        copyFixture("logcat_results_R58N12ABCDE.json", "logcat_results_R58N12ABCDE.json");
        DeviceListPageState state;
        wait(state._refreshList());
        // Drops anything written by the refresh, so the counts below belong to viewDetails()
        // alone.
        g_lines.clear();
        QSignalSpy ready(&state, &DeviceListPageState::detailsReady);
        testing::WorkerHold hold;
        state.viewDetails(state.allRecords().first());
        QCoreApplication::processEvents();
        // The record, its id and the file name. Content or checks showing up here would mean that
        // the read had not waited for the held worker.
        QCOMPARE(g_lines.size(), 3);
        QCOMPARE(g_lines.last(), " fileName:logcat_results_R58N12ABCDE.json");
        hold.release();
        QVERIFY(ready.wait(5000));
        // The three lines from before the release, then the content, the decoded checks and the
        // list for the report.
        QCOMPARE(g_lines.size(), 6);
    }

    // A page closed while its file is read opens nothing and keeps nothing.
    void pageClosedWhileReading()
    {
        copyFixture("logcat_results_R58N12ABCDE.json", "logcat_results_R58N12ABCDE.json");
        auto state = std::make_unique<DeviceListPageState>();
        wait(state->_refreshList());
        g_lines.clear();
        bool opened = false;
        connect(state.get(), &DeviceListPageState::detailsReady, this, [&opened] { opened = true; });
        testing::WorkerHold hold;
        state->viewDetails(state->allRecords().first());
        // The page must go before the hold is released; otherwise the read could finish while the
        // page still exists and the case would prove nothing.
        state.reset();
        hold.release();
        // Let the worker end and its result reach the (now ownerless) load.
        QThreadPool::globalInstance()->waitForDone();
        // Waiting for the pool ends the worker, but what it posted back is delivered only by the
        // event loop. The second pass also handles events posted during the first.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(!opened);
        QCOMPARE(g_lines.last(), " fileName:logcat_results_R58N12ABCDE.json");
    }

private:
    // Replaced by init() for each case; destroying the old object removes its folder with the
    // database and the copied fixtures.
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestDeviceListPageState)
#include "tst_devicelistpagestate.moc"
