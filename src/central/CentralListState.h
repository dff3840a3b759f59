// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "CentralPhoneListModel.h"
#include "CentralRules.h"
#include "HardwareCheck.h"

#include <QCoroTask>
#include <QObject>
#include <QVariant>
#include <QtQmlIntegration/qqmlintegration.h>

class CentralStore;

// The list page's "All benches": reads the phones from the central store (on a worker; the
// page stays as it is meanwhile), searches them, and opens a phone's report from its runs
// merged in order. A failed read leaves the rows as they were and says why (readFailed,
// readStatus and problemDetail).
class CentralListState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CentralPhoneListModel *phones READ model CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool readFailed READ readFailed NOTIFY problemChanged)
    Q_PROPERTY(int readStatus READ readStatus NOTIFY problemChanged)
    Q_PROPERTY(QString problemDetail READ problemDetail NOTIFY problemChanged)

public:
    // The store it reads (the application's when none is given).
    explicit CentralListState(QObject *parent = nullptr, CentralStore *store = nullptr);

    CentralPhoneListModel *model() { return &m_phones; }
    bool loading() const { return m_loading; }
    // Whether the last read failed.
    bool readFailed() const { return m_readStatus != central::Status::Connected; }
    // The store's central::Status as the last read found it: Connected when it worked.
    int readStatus() const { return int(m_readStatus); }
    // What went wrong with the last read (libpq's or the server's words, free of secrets);
    // empty when it worked.
    QString problemDetail() const { return m_problemDetail; }

    // Reads every phone again; the query in force is applied to them.
    Q_INVOKABLE void refresh(const QString &query);
    Q_INVOKABLE void filterSearchResults(const QString &query);
    // Reads the phone's runs (by its key), then detailsReady.
    Q_INVOKABLE void viewDetails(const QVariantMap &record);

    // The steps behind refresh and viewDetails, to await.
    QCoro::Task<> readPhones(QString query);
    QCoro::Task<> loadDetails(QVariantMap record);

signals:
    void detailsReady(const QVariantMap &record, const QVariant &hardwareChecks);
    void loadingChanged();
    void problemChanged();
    void refreshed();

private:
    CentralStore *m_store;
    CentralPhoneListModel m_phones;
    QString m_query;
    bool m_loading = false;
    central::Status m_readStatus = central::Status::Connected;
    QString m_problemDetail;
};
