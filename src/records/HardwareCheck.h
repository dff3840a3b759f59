// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QtGlobal>
// Windows: Q_DECLARE_METATYPE below makes Qt look for operator<<(QDebug, const MSG &), and
// nlohmann's conversion traits fail on MSG as an incomplete class unless <qt_windows.h> defines it.
#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif
#include <QMetaType>
#include <nlohmann/json.hpp>
#include <vector>

// One entry of a results file: an object with one member, check name to status value.
using HardwareCheck = nlohmann::ordered_json;
using HardwareCheckList = std::vector<HardwareCheck>;

// Carried through QML as an opaque value from the list page to the report page.
Q_DECLARE_METATYPE(HardwareCheckList)
