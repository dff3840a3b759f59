// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "BoundedJson.h"

#include <algorithm>

namespace boundedjson {

// Bracket kinds are not matched, so [} passes here with depth 1; decode leaves such text for the
// parser to refuse.
int nestingDepth(QByteArrayView text)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // The byte after a backslash is skipped whatever it is: in "a\"[" the inner quote does
            // not end the string, so the bracket stays uncounted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '{':
        case '[':
            deepest = std::max(deepest, ++depth);
            break;
        case '}':
        case ']':
            // Held at zero, since a stray closer would otherwise hide later nesting: ]][[ gives 2,
            // not 0.
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return deepest;
}

Decoded decode(QByteArrayView text, int maxDepth)
{
    // Must come before the parse, so over-deep text never becomes a value; a depth equal to
    // maxDepth still passes.
    if (nestingDepth(text) > maxDepth)
        return {{}, QStringLiteral("nested deeper than %1 levels").arg(maxDepth)};
    if (const qsizetype nul = text.indexOf('\0'); nul >= 0)
        return {{}, QStringLiteral("not valid JSON: NUL byte at offset %1").arg(nul)};
    try {
        return {nlohmann::ordered_json::parse(text.begin(), text.end()), {}};
    } catch (const nlohmann::json::exception &error) {
        return {{}, QStringLiteral("not valid JSON: ") + QString::fromUtf8(error.what())};
    }
}

} // namespace boundedjson
