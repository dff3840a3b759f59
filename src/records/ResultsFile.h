// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "BoundedJson.h"
#include "HardwareCheck.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <optional>
#include <stdexcept>

// How a file name is made safe for the file system it is written to.
enum class FileNameRules {
    // Linux and macOS: a name that could be a path is refused.
    Posix,
    // Windows: each character it forbids in a file name becomes "_".
    Windows,
};

// A device's results file, "logcat_results_<id>.json" in the working directory:
// a compact JSON array of one-member objects, e.g. [{"wifi":1},{"camera":-1}].
// The follower writes it (merge, write) and the device list page reads it (read, decode);
// both go through these functions, so they agree on the name and on what a valid file is.
// The file and the id come from outside: sizes and nesting are bounded here.
class ResultsFile {
public:
    ResultsFile() = delete;

    // A phone's file is a few kilobytes; anything near this is not ours.
    static constexpr qsizetype kMaxFileBytes = 16 * 1024 * 1024;
    // The array around the checks, plus the deepest check a phone may report.
    static constexpr int kMaxDepth = 1 + boundedjson::kMaxCheckDepth;

#if defined(Q_OS_WIN)
    static constexpr FileNameRules kNativeRules = FileNameRules::Windows;
#else
    static constexpr FileNameRules kNativeRules = FileNameRules::Posix;
#endif

    // Any failure to read, decode, merge or write; the message is the console detail.
    class Error : public std::runtime_error {
    public:
        // Io: the file could not be read or written. Content: what it holds is no results file.
        enum class Kind { Io, Content };
        Error(Kind kind, const QString &message);
        Kind kind() const { return m_kind; }

    private:
        Kind m_kind;
    };

    // "logcat_results_" + id + ".json". Posix: exactly that, or no value when the id holds
    // a path separator ("/" or "\\"), "..", or NUL. Windows: every character that Windows
    // forbids in a file name (<>:"/\|?* and U+0000..U+001F) becomes "_", so
    // "192.168.1.5:5555" gives "logcat_results_192.168.1.5_5555.json" instead of an
    // alternate data stream of "logcat_results_192.168.1"; it always gives a name.
    // The fixed prefix and suffix keep a name from being a reserved device name (CON,
    // NUL, COM1...), "." or "..", or from ending in a dot or a blank.
    static std::optional<QString> fileName(const QString &deviceId, FileNameRules rules = kNativeRules);

    // Decodes a results file: a JSON array of objects, order and value types kept.
    // Throws Error (Content) for anything else: more than kMaxFileBytes, nesting deeper
    // than kMaxDepth, a NUL byte, invalid JSON, another top level, a non-object element.
    static HardwareCheckList decode(QByteArrayView content);

    // Merges the old file's checks (nullopt or empty when there is no file) with new
    // results: old names keep their place, new names follow in first-seen order, and every
    // name holds the last value stored. Linear in the number of names. Throws Error
    // (Content) when the old content does not decode.
    static QByteArray merge(const std::optional<QByteArray> &oldContent, const HardwareCheckList &results);

    // Reads the whole file; nullopt when it does not exist or is empty (a 0-byte file holds
    // no result). Throws Error: Io when it cannot be read, Content when it is larger than
    // kMaxFileBytes (never read whole). Blocking: call it on a worker.
    static std::optional<QByteArray> read(const QString &path);

    // Replaces the file only once the new content is whole on disk (see checkedwrite), so a
    // failure at any point leaves the old content byte for byte. Throws Error (Io).
    // Blocking: call it on a worker.
    static void write(const QString &path, const QByteArray &content);

    // "logcat_results_<id>.<UTC time>.json" beside path ("logcat_results_<id>.json"), with
    // "-2", "-3"... after the time when that name is taken: where new results go when the
    // old file cannot be read.
    static QString sideFilePath(const QString &path, const QDateTime &utcNow);

    // One update of a results file: read, merge and write, in one blocking job for a worker.
    struct Update {
        // Where the results went: path, or a side file when the old file could not be read.
        QString writtenTo;
        // Why the old file was left as it was; empty when it was merged.
        QString oldFileProblem;
    };
    // When the old file cannot be read (Io or Content), it stays byte for byte and the
    // results alone go to sideFilePath(). Throws Error (Io) when nothing could be written;
    // oldFileProblem is then part of the message.
    static Update update(const QString &path, const HardwareCheckList &results);
};
