#include "DeviceListPageState.h"

#include "Console.h"
#include "Detached.h"
#include "DeviceListRules.h"

#include <QFile>
#include <QPointer>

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
    startDetached(_deleteRecord(id));
}

void DeviceListPageState::viewDetails(const QVariantMap &record)
{
    startDetached(_openDetails(record));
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
    const std::optional<QString> fileName = devicelist::resultsFileName(serial);
    if (!fileName)
        throw devicelist::ResultsFileError("Refused results file for serial: " + serial.toStdString());
    console::line(QStringLiteral(" fileName:") + *fileName);

    QFile file(*fileName);
    if (!file.exists()) {
        m_hardwareChecks = HardwareCheckList {};
        co_return *m_hardwareChecks;
    }
    if (!file.open(QIODevice::ReadOnly))
        throw devicelist::ResultsFileError("Cannot read results file " + fileName->toStdString() + ": "
                                           + file.errorString().toStdString());
    const QByteArray text = file.readAll();
    console::line(QStringLiteral(" json content :") + QString::fromUtf8(text));

    HardwareCheckList checks;
    try {
        checks = devicelist::parseHardwareChecks(text);
    } catch (const devicelist::ResultsFileError &error) {
        throw devicelist::ResultsFileError("Invalid results file " + fileName->toStdString() + ": " + error.what());
    }
    m_hardwareChecks = checks;
    console::line(QStringLiteral("hardwarecheck 1 :") + devicelist::printedChecks(checks));
    co_return checks;
}

QCoro::Task<> DeviceListPageState::_deleteRecord(qint64 id)
{
    QPointer<DeviceListPageState> self(this);
    console::line(QStringLiteral("Debug: Delete item with id ") + QString::number(id));
    co_await SqlHelper::deleteItem(id);
    if (!self)
        co_return;
    startDetached(_refreshList());
}

QCoro::Task<> DeviceListPageState::_openDetails(QVariantMap record)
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
