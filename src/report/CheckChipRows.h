// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "CheckStatus.h"

#include <QAbstractListModel>
#include <QFont>
#include <QtQmlIntegration/qqmlintegration.h>
#include <vector>

// The report's check chips broken into rows for the page's width. The page shows
// them through a lazily built list, so a results file of many thousand checks costs
// only the rows in view, not one item per check.
class CheckChipRows : public QAbstractListModel {
    Q_OBJECT
    // Reached only through DeviceReport::chipRows.
    QML_ANONYMOUS
    // The width the rows fill, and the font of a chip's text: together they decide
    // where a row breaks.
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY layoutInputsChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY layoutInputsChanged)
    Q_PROPERTY(int chipCount READ chipCount NOTIFY chipsChanged)

public:
    enum Roles { ChipsRole = Qt::UserRole + 1 };

    // Room around a chip's text (left and right together), and between two chips.
    static constexpr qreal kTextInset = 24;
    static constexpr qreal kSpacing = 8;

    explicit CheckChipRows(QObject *parent = nullptr);

    void setChips(std::vector<report::CheckChip> chips);
    const std::vector<report::CheckChip> &chips() const { return m_chips; }
    int chipCount() const { return int(m_chips.size()); }

    qreal width() const { return m_width; }
    void setWidth(qreal width);
    QFont font() const { return m_font; }
    void setFont(const QFont &font);

    // The chips of one row, as indexes into chips().
    std::pair<int, int> rowRange(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // ChipsRole: a list of maps, one per chip of the row: text, color and width.
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void layoutInputsChanged();
    void chipsChanged();

private:
    void measure();
    void breakRows();

    std::vector<report::CheckChip> m_chips;
    std::vector<qreal> m_widths;   // each chip's own width, text and inset
    std::vector<int> m_rowStarts;  // first chip of each row
    qreal m_width = 0;
    QFont m_font;
};
