// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "CheckChipRows.h"

#include <QColor>
#include <QFontMetricsF>
#include <QHash>
#include <QVariantMap>
#include <cmath>

CheckChipRows::CheckChipRows(QObject *parent) : QAbstractListModel(parent) {}

void CheckChipRows::setChips(std::vector<report::CheckChip> chips)
{
    beginResetModel();
    m_chips = std::move(chips);
    measure();
    breakRows();
    endResetModel();
    emit chipsChanged();
}

void CheckChipRows::setWidth(qreal width)
{
    if (qFuzzyCompare(width + 1, m_width + 1))
        return;
    beginResetModel();
    m_width = width;
    breakRows();
    endResetModel();
    emit layoutInputsChanged();
}

void CheckChipRows::setFont(const QFont &font)
{
    if (font == m_font)
        return;
    beginResetModel();
    m_font = font;
    measure();
    breakRows();
    endResetModel();
    emit layoutInputsChanged();
}

// Laying out each text in full costs tens of microseconds; for thousands of chips the
// sum of the letters' advances (each looked up once) gives the width at a fraction of
// that. Kerning only narrows Latin text, so the sum, rounded up, still holds the text.
// Other scripts join and shape their letters: those texts are laid out in full.
void CheckChipRows::measure()
{
    const QFontMetricsF metrics(m_font);
    QHash<char16_t, qreal> advances;
    m_widths.clear();
    m_widths.reserve(m_chips.size());
    for (const auto &chip : m_chips) {
        qreal width = 0;
        bool simple = true;
        for (const QChar c : chip.text) {
            if (c.unicode() > 0x024F) {
                simple = false;
                break;
            }
            auto it = advances.constFind(c.unicode());
            if (it == advances.constEnd())
                it = advances.insert(c.unicode(), metrics.horizontalAdvance(c));
            width += *it;
        }
        if (!simple)
            width = metrics.horizontalAdvance(chip.text);
        m_widths.push_back(std::ceil(width) + kTextInset);
    }
}

// Left to right, a row takes chips while they fit; a chip wider than the whole row
// gets a row of its own (the page elides its text).
void CheckChipRows::breakRows()
{
    m_rowStarts.clear();
    qreal x = 0;
    for (size_t i = 0; i < m_widths.size(); ++i) {
        if (m_rowStarts.empty() || x + m_widths[i] > m_width) {
            m_rowStarts.push_back(int(i));
            x = 0;
        }
        x += m_widths[i] + kSpacing;
    }
}

std::pair<int, int> CheckChipRows::rowRange(int row) const
{
    if (row < 0 || row >= int(m_rowStarts.size()))
        return {0, 0};
    const int end = row + 1 < int(m_rowStarts.size()) ? m_rowStarts[row + 1] : int(m_chips.size());
    return {m_rowStarts[row], end};
}

int CheckChipRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rowStarts.size());
}

QVariant CheckChipRows::data(const QModelIndex &index, int role) const
{
    if (role != ChipsRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto [begin, end] = rowRange(index.row());
    QVariantList row;
    row.reserve(end - begin);
    for (int i = begin; i < end; ++i) {
        QVariantMap chip;
        chip.insert(QStringLiteral("text"), m_chips[i].text);
        chip.insert(QStringLiteral("color"), QColor::fromRgba(m_chips[i].color));
        chip.insert(QStringLiteral("width"), std::min(m_widths[i], std::max<qreal>(m_width, kTextInset)));
        row.append(chip);
    }
    return row;
}

QHash<int, QByteArray> CheckChipRows::roleNames() const
{
    return {{ChipsRole, "chips"}};
}
