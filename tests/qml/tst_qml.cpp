// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "ChildProcesses.h"
#include "HomePageTesting.h"
#include "MyAppState.h"
#include "ProgramExit.h"
#include "RecordStoreTesting.h"
#include "ReportTesting.h"
#include "TestPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QObject>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(DellivornPlugin)

// Builds the pages the way the application does: Material style, the icon font and
// every C++ type under "Bench", with the toolkit texts following the locale.
class Setup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        // A page never reaches a real adb here: the fake one answers, with no phone attached.
        qputenv("FAKE_ADB_SCENARIO", QFile::encodeName(m_scenario.path()));
        qputenv("PATH", QFile::encodeName(QDir::toNativeSeparators(testpaths::fakeAdbDir()))
                            + QDir::listSeparator().toLatin1() + qgetenv("PATH"));
        QQuickStyle::setStyle(QStringLiteral("Material"));
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        registerRecordsTestingQmlTypes();
        registerHomePageTestingQmlTypes();
        registerReportTestingQmlTypes();
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        MyAppState::instance()->setEngine(engine);
    }
    void cleanupTestCase()
    {
        // Pages built from Main.qml started the tracker; end it as the application does on
        // its way out, and let its objects go, so nothing the tests started outlives them.
        adb::childprocesses::endAll(std::chrono::seconds(1));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

private:
    QTemporaryDir m_scenario;
};

// As the application ends: once the tests and their set-up are done, the process ends without
// the libraries' exit-time clean-up on Windows.
int main(int argc, char **argv)
{
    QTEST_SET_MAIN_SOURCE_PATH
    int failures = 0;
    {
        Setup setup;
        const QByteArray pages = QFile::encodeName(testpaths::source(QStringLiteral("tests/qml")));
        failures = quick_test_main_with_setup(argc, argv, "tst_qml", pages.constData(), &setup);
    }
    return exitProgram(failures);
}

#include "tst_qml.moc"
