#pragma once

#include <QMetaType>
#include <nlohmann/json.hpp>
#include <vector>

// One entry of a results file: an object with one member, check name to status value.
using HardwareCheck = nlohmann::ordered_json;
using HardwareCheckList = std::vector<HardwareCheck>;

// Carried through QML as an opaque value from the list page to the report page.
Q_DECLARE_METATYPE(HardwareCheckList)
