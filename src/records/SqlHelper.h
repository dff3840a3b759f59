// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <chrono>
#include <stdexcept>

// A failed statement or open: SQLite's result code and message.
class SqlError : public std::runtime_error {
public:
    SqlError(int code, const QString &message);
    int code() const { return m_code; }
    QString message() const { return m_message; }

private:
    int m_code;
    QString m_message;
};

// One row of table info: id (qint64), manufacturer, model, iemi, sno, createdAt.
using DeviceRecord = QVariantMap;

// The device record store. Class-wide members only; every statement runs on one
// worker thread in the order issued, and the caller awaits without blocking.
class SqlHelper {
public:
    SqlHelper() = delete;

    static const QString kDatabaseFolder; // below the working directory
    static const QString kDatabaseName;   // "new_databasev2.db"

    // Loads SQLite at once; start-up calls it before the window opens. Throws SqlError.
    static void initializeDatabaseFactory();
    // Opens the database on the first call (the same one afterwards) and gives the
    // absolute path of its file. Every operation sets a file that SQLite reports corrupt
    // or not a database aside as "<name>.unreadable-<UTC time>" and goes on with a fresh one.
    static QCoro::Task<QString> db();
    // Rows changed (update in place) or the new record's id (insert).
    static QCoro::Task<qint64> createItem(QString manufacturer, QString model, QString iemi, QString sno);
    // Every record, by ascending id.
    static QCoro::Task<QList<DeviceRecord>> getItems();
    // Records deleted, 0 or 1.
    static QCoro::Task<int> deleteItem(qint64 id);

    // The bench is stopping: a transaction that has not committed yet is rolled back and its
    // operation fails; one that has committed is not touched. Once this returns, every
    // write is either on disk or will never be. Blocks while a commit is being written.
    static void refuseUncommittedWrites();
    // Waits (blocking) at most timeout for the worker to finish what it was given; true when it has.
    static bool waitForWorker(std::chrono::milliseconds timeout);

private:
    // The tests' accessor (tests/support) moves the store to a fresh folder between cases.
    friend class RecordsTesting;
    // Closes after the statements already issued; the next one reopens below the current directory.
    static QCoro::Task<> close();
};
