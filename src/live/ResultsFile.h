#pragma once

#include "LogLines.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>

// A device's results file, "logcat_results_<id>.json" in the working directory:
// a compact JSON array of one-member objects, e.g. [{"wifi":1},{"camera":-1}].
// Pure functions; LogCat decides when they run.
class ResultsFile {
public:
    ResultsFile() = delete;

    // Any failure to read, merge or write; the message is the console detail.
    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // The file name for a device, or an Error when the id would take the name out of the
    // working directory (a path separator, "..", an absolute path, a NUL character).
    static QString fileNameFor(const QString &deviceId);

    // Merges the old file's checks (nullopt when there is no file) with new results:
    // old names keep their place, new names follow in first-seen order, and every name
    // holds the last value stored. Throws Error when the old content is not an array of
    // objects.
    static QByteArray merge(const std::optional<QByteArray> &oldContent,
                            const TestResultList &results);

    // Reads the whole file; nullopt when it does not exist. Throws Error when unreadable.
    static std::optional<QByteArray> read(const QString &path);

    // Replaces the file through a temporary file beside it, so a failure at any point
    // leaves the old content whole. Throws Error.
    static void write(const QString &path, const QByteArray &content);
};
