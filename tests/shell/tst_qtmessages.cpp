// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
// Qt's own messages as console lines: one line each, with their kind and category, on
// standard error and in the log file, where support reads why a page did not load.
#include "Console.h"
#include "ConsoleCapture.h"
#include "LogFile.h"
#include "QtMessages.h"

#include <QFile>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

Q_LOGGING_CATEGORY(lcTestPlugin, "qt.test.plugin")

class TestQtMessages : public QObject {
    Q_OBJECT

private slots:
    void init() { testing::captureConsole(); }
    void cleanup()
    {
        qInstallMessageHandler(nullptr);
        console::setSink(nullptr);
    }

    void consoleLine_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("category");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("line");
        QTest::newRow("warning of a category") << int(QtWarningMsg) << QByteArray("qt.qpa.plugin")
                                               << "Could not load the Qt platform plugin \"windows\""
                                               << "Qt warning (qt.qpa.plugin): Could not load the Qt platform plugin \"windows\"";
        QTest::newRow("the default category is not named") << int(QtDebugMsg) << QByteArray("default") << "QProcess: x"
                                                           << "Qt debug: QProcess: x";
        QTest::newRow("no category") << int(QtInfoMsg) << QByteArray() << "hello" << "Qt info: hello";
        QTest::newRow("critical") << int(QtCriticalMsg) << QByteArray("qml") << "c" << "Qt critical (qml): c";
        QTest::newRow("fatal") << int(QtFatalMsg) << QByteArray("default") << "gone" << "Qt fatal: gone";
        QTest::newRow("text outside ASCII kept") << int(QtWarningMsg) << QByteArray("qml") << "Teléfono ñ ✓"
                                                 << "Qt warning (qml): Teléfono ñ ✓";
    }

    void consoleLine()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, category);
        QFETCH(QString, message);
        QFETCH(QString, line);
        QCOMPARE(qtmessages::consoleLine(QtMsgType(type), category.isNull() ? nullptr : category.constData(), message),
                 line);
    }

    // A page with a fault: its warnings (the script's own and the engine's about the broken
    // binding) reach the console and the log file as one line each; so does a message of one
    // of Qt's categories, and one of the default category.
    void qmlWarningReachesTheLogFile()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("dellivorn-bench.log"));
        console::LogFile::Limits limits;
        limits.closingWait = std::chrono::seconds(30);
        console::LogFile log(path, limits);
        qtmessages::install();

        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\n"
                          "QtObject {\n"
                          "    property int broken: missingThing.size\n"
                          "    Component.onCompleted: console.warn(\"page not loaded:\", \"línea\\nsegunda\")\n"
                          "}\n",
                          QUrl(QStringLiteral("qrc:/Dellivorn/Broken.qml")));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        qCWarning(lcTestPlugin, "Cannot load library qwindows.dll");
        qWarning("QProcess: Destroyed while process (\"adb\") is still running.");
        QVERIFY(log.flushToDisk(std::chrono::seconds(30)));

        const QStringList said = testing::consoleLines();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString content = QString::fromUtf8(file.readAll());
        static const QRegularExpression stamp(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} [+-]\d\d:\d\d )"));
        QStringList logged;
        for (QString line : content.split(u'\n', Qt::SkipEmptyParts))
            logged << line.remove(stamp);
        const QStringList wanted{
            QStringLiteral("Qt warning: qrc:/Dellivorn/Broken.qml:3: ReferenceError: missingThing is not defined"),
            QStringLiteral("Qt warning (qml): page not loaded: línea segunda"),
            QStringLiteral("Qt warning (qt.test.plugin): Cannot load library qwindows.dll"),
            QStringLiteral("Qt warning: QProcess: Destroyed while process (\"adb\") is still running."),
        };
        for (const QString &line : wanted)
            QVERIFY2(logged.count(line) == 1, qPrintable(logged.join(u'\n')));
        // Each is one console line, on standard error as in the log.
        QCOMPARE(said.size(), logged.size());
    }
};

QTEST_MAIN(TestQtMessages)
#include "tst_qtmessages.moc"
