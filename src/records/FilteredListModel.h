// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

// A list the page searches: entries as last read, each with its search key (made once per
// read, devicelist::searchKey), and the rows the current search keeps (positions into the
// entries, in the same order), so a keystroke only compares. Every such list has the same roles,
// so the page draws them alike; what a role holds for an entry is the subclass's.
class FilteredListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Roles {
        LabelRole = Qt::UserRole + 1,
        DateRole,
        RecordIdRole,
        RecordRole,
    };

    // Shows the entries whose search key holds the query; an empty query shows all.
    void filter(const QString &query);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const final;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

protected:
    explicit FilteredListModel(QObject *parent = nullptr);

    // The entries' new search keys, one per entry in their order, given with the entries
    // themselves; the rows query keeps are shown. Returns the keys replaced.
    QList<QString> setSearchKeys(QList<QString> keys, const QString &query);
    // The entries shown, as positions into them.
    const QList<int> &shownEntries() const { return m_rows; }
    // What a role (LabelRole for Qt::DisplayRole too) holds for the entry at that position.
    virtual QVariant entryData(int entry, int role) const = 0;

private:
    void showRows(QList<int> rows);

    QList<QString> m_searchKeys;
    QList<int> m_rows;
};
