// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "DeviceListPageState.h"

#include "Console.h"
#include "ConsoleText.h"
#include "Detached.h"
#include "DeviceListRules.h"
#include "OnWorker.h"
#include "ResultsFile.h"

#include <QCoroFuture>
#include <QDir>
#include <QPointer>

namespace {

// A results file as read on a worker.
struct ChecksFile {
    std::optional<QByteArray> text; // nullopt: there is no file
    HardwareCheckList checks;
    QString invalid; // why the text is no results file; empty when checks hold it
};

// Reading and decoding both run on a worker: a hostile file may be megabytes.
// Throws ResultsFile::Error when the file cannot be read or is too large to be ours.
ChecksFile readChecks(const QString &path)
{
    ChecksFile file;
    file.text = ResultsFile::read(path);
    if (file.text) {
        try {
            file.checks = ResultsFile::decode(*file.text);
        } catch (const ResultsFile::Error &error) {
            file.invalid = QString::fromUtf8(error.what());
        }
    }
    return file;
}

ResultsFile::Error invalidFile(const QString &fileName, const QString &why)
{
    return ResultsFile::Error(ResultsFile::Error::Kind::Content,
                              QStringLiteral("Invalid results file ") + fileName + QStringLiteral(": ") + why);
}

} // namespace

DeviceListPageState::DeviceListPageState(QObject *parent)
    : QObject(parent)
{
}

void DeviceListPageState::componentComplete()
{
    startDetached(_refreshList());
}

void DeviceListPageState::filterSearchResults(const QString &query)
{
    m_records.filter(query);
}

void DeviceListPageState::deleteRecord(qint64 id)
{
    startDetached(deleteAndRefresh(id));
}

void DeviceListPageState::viewDetails(const QVariantMap &record)
{
    startDetached(loadDetails(record));
}

// The page may be closed while a step waits: every continuation checks it is still there.
QCoro::Task<> DeviceListPageState::_refreshList()
{
    QPointer<DeviceListPageState> self(this);
    QList<DeviceRecord> records = co_await SqlHelper::getItems();
    if (!self)
        co_return;
    m_records.setRecords(std::move(records));
    emit refreshed();
}

QCoro::Task<HardwareCheckList> DeviceListPageState::_loadHardwareChecks(QString serial)
{
    QPointer<DeviceListPageState> self(this);
    const std::optional<QString> fileName = ResultsFile::fileName(serial);
    if (!fileName) {
        throw ResultsFile::Error(ResultsFile::Error::Kind::Content,
                                 QStringLiteral("Refused results file for serial: ") + serial);
    }
    console::line(QStringLiteral(" fileName:") + *fileName);

    QFuture<ChecksFile> reading
        = onWorker([path = QDir::current().absoluteFilePath(*fileName)] { return readChecks(path); });
    ChecksFile file;
    std::optional<ResultsFile::Error> failure;
    try {
        file = co_await reading;
    } catch (const ResultsFile::Error &error) {
        failure = error;
    }
    // Closed meanwhile: no page is left to open a report from.
    if (!self)
        co_return HardwareCheckList {};
    if (failure && failure->kind() == ResultsFile::Error::Kind::Io) {
        throw ResultsFile::Error(ResultsFile::Error::Kind::Io, QStringLiteral("Cannot read results file ") + *fileName
                                                                       + QStringLiteral(": ")
                                                                       + QString::fromUtf8(failure->what()));
    }
    if (failure)
        throw invalidFile(*fileName, QString::fromUtf8(failure->what()));

    if (!file.text) {
        m_hardwareChecks = HardwareCheckList {};
        co_return *m_hardwareChecks;
    }
    console::line(QStringLiteral(" json content :") + consoletext::echoedFile(*file.text));
    if (!file.invalid.isEmpty())
        throw invalidFile(*fileName, file.invalid);
    m_hardwareChecks = file.checks;
    console::line(QStringLiteral("hardwarecheck 1 :") + devicelist::printedChecks(file.checks));
    co_return std::move(file.checks);
}

QCoro::Task<> DeviceListPageState::deleteAndRefresh(qint64 id)
{
    QPointer<DeviceListPageState> self(this);
    console::line(QStringLiteral("Debug: Delete item with id ") + QString::number(id));
    co_await SqlHelper::deleteItem(id);
    if (!self)
        co_return;
    startDetached(_refreshList());
}

QCoro::Task<> DeviceListPageState::loadDetails(QVariantMap record)
{
    QPointer<DeviceListPageState> self(this);
    console::line(QStringLiteral("details ") + devicelist::printedRecord(record));
    console::line(QStringLiteral("device id :") + record.value(QStringLiteral("id")).toString());
    // Each press keeps the list loaded for its own record, whatever later presses load.
    const HardwareCheckList checks = co_await _loadHardwareChecks(record.value(QStringLiteral("sno")).toString());
    if (!self)
        co_return;
    console::line(QStringLiteral("hardware chrcks: ") + devicelist::printedChecks(checks));
    emit detailsReady(record, QVariant::fromValue(checks));
}
