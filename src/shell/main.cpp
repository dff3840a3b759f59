// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "CentralStore.h"
#include "CentralQueue.h"
#include "ChildProcesses.h"
#include "Console.h"
#include "LogFile.h"
#include "MyAppState.h"
#include "PendingRecords.h"
#include "ProcessEnd.h"
#include "SqlHelper.h"
#include "StopSignals.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <chrono>

Q_IMPORT_QML_PLUGIN(DellivornPlugin)

namespace {

int runBench(int argc, char *argv[])
{
    // Every console line is kept in the working folder too, from the first to those
    // written on the way out (the log goes last); on Windows it is the only record.
    console::LogFile logFile(QStringLiteral("dellivorn-bench.log"));

    // The database engine is ready before any page can open the record store; a
    // library that cannot be loaded stops start-up here.
    try {
        SqlHelper::initializeDatabaseFactory();
    } catch (const std::exception &error) {
        console::line(QString::fromUtf8(error.what()));
        return 1;
    }

    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("dellivorn-bench"));
    quitOnStopRequests();
    // However the bench stops, no adb client of its own outlives it and none is destroyed
    // while it runs; ending them takes milliseconds, the budget bounds a stuck one. Then no
    // new count can arrive, and the completions already under way get about two seconds to
    // store their records and write their results files; whatever is still not on disk is
    // written to the console.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] {
        adb::childprocesses::endAll(std::chrono::seconds(1));
        // The runs just ended resume their callers from the event loop, which has stopped:
        // deliver those resumptions now, so no flow is left waiting on a process that is gone.
        QCoreApplication::sendPostedEvents();
        PendingRecords::instance().finishAtExit(PendingRecords::kExitWait);
    });

    // The optional central store, when dellivorn-bench.ini names one (after the exit steps
    // above, so the completions stored at exit are queued before it closes).
    CentralStore::instance()->start(QString::fromLatin1(CentralSettings::kFileName),
                                    QDir::current().absoluteFilePath(SqlHelper::kDatabaseFolder + QLatin1Char('/')
                                                                     + QLatin1String(CentralQueue::kFileName)));

    QQuickStyle::setStyle(QStringLiteral("Material"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));

    QQmlApplicationEngine engine;
    // The pages and the C++ types are QML modules compiled in; their qmldir files (which
    // name the modules that "Bench" brings along) are found below the resource root.
    engine.addImportPath(QStringLiteral("qrc:/"));
    MyAppState::instance()->setEngine(&engine);
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Dellivorn/Main.qml")));
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    // The log is closed and every file written by the time the bench returns.
    return endProcess(runBench(argc, argv));
}
