// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "RecordStoreTesting.h"

#include "Console.h"
#include "ConsoleCapture.h"
#include "Detached.h"
#include "RecordsTesting.h"
#include "SqlHelper.h"
#include "TestFiles.h"

#include <QDir>
#include <QQmlEngine>

RecordStoreTesting::~RecordStoreTesting()
{
    console::setSink(nullptr);
}

void RecordStoreTesting::useFreshWorkingDirectory()
{
    m_directory = std::make_unique<QTemporaryDir>();
    QDir::setCurrent(m_directory->path());
    // Runs on the worker before any statement issued after it.
    startDetached(RecordsTesting::closeStore());
    testing::captureConsole();
}

void RecordStoreTesting::addRecord(const QString &manufacturer, const QString &model, const QString &iemi,
                                   const QString &sno)
{
    startDetached(SqlHelper::createItem(manufacturer, model, iemi, sno));
}

bool RecordStoreTesting::writeFile(const QString &name, const QString &text)
{
    return testing::writeFile(name, text.toUtf8());
}

QStringList RecordStoreTesting::consoleLines() const
{
    return testing::consoleLines();
}

void RecordStoreTesting::clearConsoleLines()
{
    testing::clearConsoleLines();
}

void registerRecordsTestingQmlTypes()
{
    qmlRegisterSingletonType<RecordStoreTesting>("Bench", 1, 0, "RecordStoreTesting",
                                                 [](QQmlEngine *, QJSEngine *) { return new RecordStoreTesting; });
}
