// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QByteArrayView>
#include <QString>
#include <nlohmann/json.hpp>

// JSON text from outside (a phone's log line, a results file on disk) is decoded only
// within bounds. Nesting is measured by a cheap scan before the parser sees the text, so
// nothing done later with the value (copy, print, compare) recurses deeper than the bound.
namespace boundedjson {

// The deepest a phone's test result, or one check of it, may be nested ({"a":[1]} is 2).
constexpr int kMaxCheckDepth = 256;

// The deepest nesting of objects and arrays in JSON text ({} is 1, {"a":[1]} is 2),
// skipping brackets inside strings. Linear, no recursion, safe on any bytes.
int nestingDepth(QByteArrayView text);

struct Decoded {
    nlohmann::ordered_json value; // set when error is empty
    QString error;                // why the text was refused
    bool ok() const { return error.isEmpty(); }
};

// Decodes one JSON value that fills the whole text. Refused: nesting deeper than
// maxDepth ("nested deeper than N levels"), a NUL byte anywhere (the parser would take
// it as the end of the text and accept {"a":1}\0garbage), and anything that is not
// valid JSON, including invalid UTF-8 inside strings. Never throws.
Decoded decode(QByteArrayView text, int maxDepth);

} // namespace boundedjson
