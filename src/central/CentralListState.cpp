// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "CentralListState.h"

#include "CentralStore.h"
#include "Console.h"
#include "Detached.h"
#include "DeviceListRules.h"
#include "ResultsFile.h"

#include <QPointer>

// Feeds the page's list of phones from the store. Each read is a coroutine started detached, so
// control goes back to the page at the first wait and the outcome comes later as signals. Query,
// rows and problem are members shared by reads and searches; after its wait a read touches them
// only once it has seen that the object still lives.
CentralListState::CentralListState(QObject *parent, CentralStore *store)
    : QObject(parent)
    , m_store(store ? store : CentralStore::instance())
{
}

void CentralListState::refresh(const QString &query)
{
    startDetached(readPhones(query));
}

void CentralListState::filterSearchResults(const QString &query)
{
    // Kept as well as applied, so a read still under way puts its new rows under this query and
    // not the one it began with.
    m_query = query;
    m_phones.filter(query);
}

void CentralListState::viewDetails(const QVariantMap &record)
{
    startDetached(loadDetails(record));
}

// The query comes by value, since the coroutine can outlive the reference given to refresh.
QCoro::Task<> CentralListState::readPhones(QString query)
{
    QPointer<CentralListState> self(this);
    m_query = query;
    m_loading = true;
    emit loadingChanged();
    central::Status status = central::Status::Connected;
    QString detail;
    std::vector<centraldb::Phone> phones;
    try {
        phones = co_await m_store->listPhones();
    } catch (const centraldb::Error &error) {
        status = error.status();
        detail = error.message();
        console::line(QStringLiteral("All benches not read: ") + error.message());
    }
    if (!self)
        co_return;
    if (status == central::Status::Connected)
        m_phones.setPhones(std::move(phones), m_query);
    m_loading = false;
    emit loadingChanged();
    // problemChanged comes only when the status or the words differ from the last read's;
    // refreshed follows a failed read too.
    if (status != m_readStatus || detail != m_problemDetail) {
        m_readStatus = status;
        m_problemDetail = detail;
        emit problemChanged();
    }
    emit refreshed();
}

// A failure is only printed: detailsReady does not come, and the list's read status stays as it
// was.
QCoro::Task<> CentralListState::loadDetails(QVariantMap record)
{
    QPointer<CentralListState> self(this);
    const QString key = record.value(QStringLiteral("phoneKey")).toString();
    console::line(QStringLiteral("details ") + devicelist::printedRecord(record) + QStringLiteral(" bench: ")
                  + record.value(QStringLiteral("bench")).toString());
    HardwareCheckList checks;
    try {
        checks = co_await m_store->phoneResults(key);
    } catch (const centraldb::Error &error) {
        console::line(QStringLiteral("Central results not read: ") + error.message());
        co_return;
    } catch (const ResultsFile::Error &error) {
        console::line(QStringLiteral("Central results not read: ") + QString::fromUtf8(error.what()));
        co_return;
    }
    if (!self)
        co_return;
    console::line(QStringLiteral("hardware chrcks: ") + devicelist::printedChecks(checks));
    emit detailsReady(record, QVariant::fromValue(checks));
}
