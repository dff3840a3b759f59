// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "WinAnsiText.h"

#include <QList>
#include <QStringView>

namespace report {

namespace {

// The code points WinAnsiEncoding places at 0x80..0x9F (0 where the slot is unused).
constexpr char32_t kHighSlots[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char winAnsiByte(char32_t cp)
{
    if ((cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA0 && cp <= 0xFF))
        return char(cp);
    for (int i = 0; i < 32; ++i) {
        if (kHighSlots[i] != 0 && kHighSlots[i] == cp)
            return char(0x80 + i);
    }
    return '?';
}

} // namespace

QByteArray toWinAnsi(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const uint cp : QStringView(text).toUcs4())
        bytes.append(winAnsiByte(cp));
    return bytes;
}

} // namespace report
