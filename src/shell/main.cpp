// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "BenchStop.h"
#include "CentralQueue.h"
#include "CentralStore.h"
#include "Console.h"
#include "LogFile.h"
#include "MyAppState.h"
#include "ProgramExit.h"
#include "QtMessages.h"
#include "SqlHelper.h"
#include "StopSignals.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>

Q_IMPORT_QML_PLUGIN(DellivornPlugin)

namespace {

int runBench(int argc, char *argv[])
{
    // Every console line is kept in the working folder too, from the first to those
    // written on the way out (the log goes last); on Windows it is the only record.
    console::LogFile logFile(QStringLiteral("dellivorn-bench.log"));
    console::line(BenchStop::startLine());
    BenchStop stop(logFile);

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
    // However the bench stops, it stops the same way (BenchStop): no adb client of its own
    // outlives it, the completions under way get their time, and the log's last line is on disk.
    quitOnStopRequests({[&stop](const QString &why) { stop.noteReason(why); },
                        [&stop](const QString &why) { stop.run(why); }});
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app,
                     [&stop] { stop.noteReason(QStringLiteral("the window was closed")); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [&stop] { stop.run(); });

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
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app, [&stop] {
        stop.noteReason(QStringLiteral("the window could not be made"));
        QCoreApplication::exit(1);
    }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Dellivorn/Main.qml")));
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    // Before anything of Qt's runs: whatever Qt says from here on is a console line.
    qtmessages::install();
    // The log is closed and every file written by the time the bench returns.
    return exitProgram(runBench(argc, argv));
}
