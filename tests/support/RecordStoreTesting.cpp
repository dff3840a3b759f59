#include "RecordStoreTesting.h"

#include "Console.h"
#include "Detached.h"
#include "SqlHelper.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QQmlEngine>

namespace {
// The record store's worker writes console lines too.
QMutex s_linesMutex;
QStringList s_lines;
void collect(const QString &line)
{
    QMutexLocker lock(&s_linesMutex);
    s_lines << line;
}
} // namespace

RecordStoreTesting::~RecordStoreTesting()
{
    console::setSink(nullptr);
}

void RecordStoreTesting::useFreshWorkingDirectory()
{
    m_directory = std::make_unique<QTemporaryDir>();
    QDir::setCurrent(m_directory->path());
    // Runs on the worker before any statement issued after it.
    startDetached(SqlHelper::closeForTesting());
    console::setSink(collect);
    clearConsoleLines();
}

void RecordStoreTesting::addRecord(const QString &manufacturer, const QString &model, const QString &iemi,
                                   const QString &sno)
{
    startDetached(SqlHelper::createItem(manufacturer, model, iemi, sno));
}

bool RecordStoreTesting::writeFile(const QString &name, const QString &text)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0;
}

QStringList RecordStoreTesting::consoleLines() const
{
    QMutexLocker lock(&s_linesMutex);
    return s_lines;
}

void RecordStoreTesting::clearConsoleLines()
{
    QMutexLocker lock(&s_linesMutex);
    s_lines.clear();
}

void registerRecordsTestingQmlTypes()
{
    qmlRegisterSingletonType<RecordStoreTesting>("Bench", 1, 0, "RecordStoreTesting",
                                                 [](QQmlEngine *, QJSEngine *) { return new RecordStoreTesting; });
}
