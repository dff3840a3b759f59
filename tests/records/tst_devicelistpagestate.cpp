#include "DeviceListPageState.h"
#include "DeviceListRules.h"
#include "Console.h"
#include "SqlHelper.h"
#include "Wait.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using testing::wait;

namespace {

QStringList s_lines;
void collect(const QString &line)
{
    s_lines << line;
}

QStringList labels(const QList<DeviceRecord> &records)
{
    QStringList values;
    for (const DeviceRecord &record : records)
        values << devicelist::phoneLabel(record);
    return values;
}

void copyFixture(const QString &name, const QString &as)
{
    QFile::remove(as);
    QVERIFY(QFile::copy(QStringLiteral(TEST_FIXTURES_DIR "/records/") + name, as));
}

} // namespace

class TestDeviceListPageState : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        SqlHelper::initializeDatabaseFactory();
        qRegisterMetaType<HardwareCheckList>();
    }
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(QDir::setCurrent(m_dir->path()));
        wait(SqlHelper::createItem("samsung", "Galaxy A12", "111", "R58N12ABCDE"));
        wait(SqlHelper::createItem("Google", "Pixel 7", "222", "28021FDH2000"));
        wait(SqlHelper::createItem("samsung", "Galaxy S21", "333", "../secret"));
        s_lines.clear();
        console::setSink(collect);
    }
    void cleanup()
    {
        console::setSink(nullptr);
        wait(SqlHelper::closeForTesting());
        QDir::setCurrent(QDir::tempPath());
    }

    void refreshShowsAllRecordsWhateverTheQuery()
    {
        DeviceListPageState state;
        QCOMPARE(state.model()->rowCount(), 0);
        wait(state._refreshList());
        QCOMPARE(labels(state.allRecords()), (QStringList {"samsung Galaxy A12", "Google Pixel 7", "samsung Galaxy S21"}));
        state.filterSearchResults("PIXEL");
        QCOMPARE(labels(state.filteredRecords()), QStringList {"Google Pixel 7"});
        wait(state._refreshList());
        QCOMPARE(state.model()->rowCount(), 3);

        const QModelIndex first = state.model()->index(0);
        QCOMPARE(first.data(DeviceRecordListModel::LabelRole).toString(), "samsung Galaxy A12");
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
        state.filterSearchResults("");
        QCOMPARE(state.model()->rowCount(), 3);
    }

    void deleteThenRefresh()
    {
        DeviceListPageState state;
        wait(state._refreshList());
        state.filterSearchResults("google");
        QSignalSpy refreshed(&state, &DeviceListPageState::refreshed);
        wait(state._deleteRecord(2));
        // The refresh may already have ended while the deletion was awaited.
        QVERIFY(refreshed.size() > 0 || refreshed.wait(5000));
        QCOMPARE(s_lines, QStringList {"Debug: Delete item with id 2"});
        QCOMPARE(labels(state.filteredRecords()), (QStringList {"samsung Galaxy A12", "samsung Galaxy S21"}));
    }

    void loadChecks()
    {
        copyFixture("logcat_results_R58N12ABCDE.json", "logcat_results_R58N12ABCDE.json");
        DeviceListPageState state;
        QVERIFY(!state.hardwareChecks());
        const HardwareCheckList checks = wait(state._loadHardwareChecks("R58N12ABCDE"));
        QCOMPARE(devicelist::printedChecks(checks),
                 QStringLiteral(R"([{"camera":1},{"wifi":0},{"nfc":-2},{"speaker":"1"},{"flash":-1}])"));
        QCOMPARE(devicelist::printedChecks(*state.hardwareChecks()), devicelist::printedChecks(checks));
        QCOMPARE(s_lines.size(), 3);
        QCOMPARE(s_lines[0], " fileName:logcat_results_R58N12ABCDE.json");
        QVERIFY(s_lines[1].startsWith(" json content :[{\"camera\":1}"));
        QVERIFY(s_lines[2].startsWith("hardwarecheck 1 :[{"));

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
            copyFixture("logcat_results_R58N12ABCDE.json", "logcat_results_../R58N12ABCDE.json");
        }
        DeviceListPageState state;
        QCOMPARE(wait(state._loadHardwareChecks("R58N12ABCDE")).size(), size_t(5));

        QVERIFY_THROWS_EXCEPTION(devicelist::ResultsFileError, wait(state._loadHardwareChecks(serial)));
        QCOMPARE(state.hardwareChecks()->size(), size_t(5));
    }

    void viewDetails()
    {
        copyFixture("logcat_results_R58N12ABCDE.json", "logcat_results_R58N12ABCDE.json");
        DeviceListPageState state;
        wait(state._refreshList());
        QSignalSpy ready(&state, &DeviceListPageState::detailsReady);
        const DeviceRecord record = state.allRecords().first();
        wait(state._openDetails(record));

        QCOMPARE(ready.size(), 1);
        QCOMPARE(ready[0][0].toMap(), record);
        const auto checks = ready[0][1].value<HardwareCheckList>();
        QCOMPARE(checks.size(), size_t(5));
        QCOMPARE(s_lines.first(), "details " + devicelist::printedRecord(record));
        QCOMPARE(s_lines[1], "device id :1");
        QCOMPARE(s_lines.last(), "hardware chrcks: " + devicelist::printedChecks(checks));
    }

    // A broken results file or a refused serial opens no report; the page goes on.
    void viewDetailsRefused_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("broken file") << 1;
        QTest::newRow("refused serial") << 2;
    }
    void viewDetailsRefused()
    {
        QFETCH(int, row);
        copyFixture("truncated.json", "logcat_results_28021FDH2000.json");
        DeviceListPageState state;
        wait(state._refreshList());
        QSignalSpy ready(&state, &DeviceListPageState::detailsReady);
        state.viewDetails(state.allRecords()[row]);
        QTRY_VERIFY(!s_lines.isEmpty() && !s_lines.last().startsWith(" fileName:")
                    && !s_lines.last().startsWith("details ") && !s_lines.last().startsWith("device id :"));
        QVERIFY(s_lines.last().startsWith(row == 1 ? "Invalid results file logcat_results_28021FDH2000.json: "
                                                   : "Refused results file for serial: ../secret"));
        QCOMPARE(ready.size(), 0);
        state.filterSearchResults("galaxy");
        QCOMPARE(state.model()->rowCount(), 2);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestDeviceListPageState)
#include "tst_devicelistpagestate.moc"
