// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <utility>

// JSON as the bench writes it in a console line: compact, no spaces between tokens, any
// invalid UTF-8 in a string replaced rather than refused, so a phone's bytes never make the
// line fail.
namespace jsontext {

inline QString compact(const nlohmann::ordered_json &value)
{
    return QString::fromStdString(value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

// One object of text members in the order given, as one line a person can type in again by
// hand: {"manufacturer":"Google","model":"Pixel 7"}.
inline QString textObject(std::initializer_list<std::pair<const char *, QString>> members)
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto &[name, value] : members)
        object[name] = value.toStdString();
    return compact(object);
}

} // namespace jsontext
