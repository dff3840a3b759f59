// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
// Goals: loading the list page's model (getItems + model reset) under 0.5 s for
// 100 000 records; one search keystroke under 16 ms.
#include "DeviceListPageState.h"
#include "SqlHelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <sqlite3.h>

namespace {

constexpr int kRecords = 100000;
constexpr int kRuns = 5;

// Both arrays have eight entries, and the % 8 in fill() relies on that.
const char *const kManufacturers[] = {"samsung", "Google", "Xiaomi", "motorola", "OnePlus", "HUAWEI", "Nokia", "ÉCLAIR"};
const char *const kModels[] = {"Galaxy A12", "Pixel 7", "Redmi Note 11", "moto g82", "Nord 2", "P30 lite", "G21", "Phone"};

// Writes through its own SQLite connection into the info table, which must already exist; main
// therefore awaits SqlHelper::db() first. Returns false if the file can't be opened or the commit
// fails.
bool fill(const QString &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    // A single transaction spares a commit, with its disk sync, for each of the 100000 rows.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO info (manufacturer, model, iemi, sno) VALUES (?, ?, ?, ?)", -1, &insert, nullptr);
    for (int i = 0; i < kRecords; ++i) {
        const QByteArray model = QByteArray(kModels[i % 8]) + ' ' + QByteArray::number(i);
        const QByteArray imei = QByteArray::number(356938035000000LL + i);
        const QByteArray serial = "R58N" + QByteArray::number(i, 16).toUpper();
        // The maker changes every eight records and the model on each one, so all pairs occur:
        // record 8 is Google with "Galaxy A12 8". The maker's literal outlives the statement and
        // is bound without a copy; the other texts die with this iteration, so SQLite must copy
        // them.
        sqlite3_bind_text(insert, 1, kManufacturers[(i / 8) % 8], -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, model.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, imei.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, serial.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    // The statement has to be finalized before the close, as sqlite3_close refuses a connection
    // with open statements.
    sqlite3_finalize(insert);
    const bool ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Blocks until a coroutine has finished and returns its value, running a local event loop so that
// queued events still get delivered.
template <typename T>
T await(QCoro::Task<T> task)
{
    QEventLoop loop;
    std::optional<T> result;
    // The coroutine reaches its captures through this lambda object, so the lambda needs a name
    // that lives until the loop ends; a temporary would leave them dangling.
    auto driver = [&]() -> QCoro::Task<> {
        result = co_await std::move(task);
        loop.quit();
    };
    auto running = driver();
    // A task may finish before driver() returns. Its quit() then came before exec() and has no
    // effect, so entering the loop would hang.
    if (!result)
        loop.exec();
    return *result;
}

// The same wait for a task without a value; the flag takes the place of the optional.
void awaitVoid(QCoro::Task<> task)
{
    QEventLoop loop;
    bool done = false;
    auto driver = [&]() -> QCoro::Task<> {
        co_await std::move(task);
        done = true;
        loop.quit();
    };
    auto running = driver();
    if (!done)
        loop.exec();
}

// Sorts its own copy, so the caller's order stays. Needs at least one value; for an even count it
// takes the upper of the two middle ones, such as index 30 of 60.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    SqlHelper::initializeDatabaseFactory();
    const QString path = await(SqlHelper::db());
    if (!fill(path)) {
        out << "could not fill the database\n";
        return 1;
    }

    std::vector<double> loads;
    DeviceListPageState state;
    for (int run = 0; run < kRuns; ++run) {
        // A new state for each run makes every load start from an empty model, and its
        // construction stays outside the timing.
        DeviceListPageState fresh;
        QElapsedTimer timer;
        timer.start();
        awaitVoid(fresh._refreshList());
        loads.push_back(timer.nsecsElapsed() / 1e6);
        // A load that brought too few or too many rows would make the time meaningless, so the
        // bench stops with status 1.
        if (fresh.model()->rowCount() != kRecords) {
            out << "loaded " << fresh.model()->rowCount() << " rows\n";
            return 1;
        }
    }
    // Loaded once, untimed, so the searches below filter the full list.
    awaitVoid(state._refreshList());

    // What typing "samsung gal" and clearing it does, one keystroke at a time.
    const QString typed = QStringLiteral("samsung gal");
    std::vector<double> keystrokes;
    double worst = 0;
    for (int run = 0; run < kRuns; ++run) {
        // Each pass applies the prefixes "s", "sa" and so on up to all 11 characters; with the
        // clearing step, five runs give 60 timings.
        for (int length = 1; length <= typed.size(); ++length) {
            QElapsedTimer timer;
            timer.start();
            state.filterSearchResults(typed.left(length));
            const double ms = timer.nsecsElapsed() / 1e6;
            keystrokes.push_back(ms);
            worst = std::max(worst, ms);
        }
        QElapsedTimer timer;
        timer.start();
        state.filterSearchResults(QString());
        keystrokes.push_back(timer.nsecsElapsed() / 1e6);
    }

    // The goals are only printed next to the figures: missing one does not change the exit status.
    out << "records: " << kRecords << "\n"
        << "load (getItems + model reset), median of " << kRuns << ": " << median(loads) << " ms (goal < 500 ms)\n"
        << "keystroke, median: " << median(keystrokes) << " ms, worst: " << worst << " ms (goal < 16 ms)\n";
    return 0;
}
