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
#include <utility>

RecordStoreTesting::~RecordStoreTesting()
{
    console::setSink(nullptr);
}

namespace {
// The folder left goes once the store has closed the database in it: Windows removes neither
// an open file nor the working folder.
QCoro::Task<> closeStoreThenRemove(std::unique_ptr<QTemporaryDir> left)
{
    co_await RecordsTesting::closeStore();
    left.reset();
}
} // namespace

void RecordStoreTesting::useFreshWorkingDirectory()
{
    auto next = std::make_unique<QTemporaryDir>();
    QDir::setCurrent(next->path());
    // Runs on the worker before any statement issued after it.
    startDetached(closeStoreThenRemove(std::exchange(m_directory, std::move(next))));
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
