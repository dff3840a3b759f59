/*
 * Builds a device's results file name, reads the old bytes, merges new results into them and
 * replaces the file. The functions share no state: the optional content that read returns is what
 * merge takes, and the bytes merge returns are what write stores. Failures they detect are thrown
 * as ResultsFile::Error with the reason as text.
 */
#include "ResultsFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

ResultsFile::Error error(const QString &message)
{
    return ResultsFile::Error(message.toStdString());
}

} // namespace

QString ResultsFile::fileNameFor(const QString &deviceId)
{
    const QString name = QStringLiteral("logcat_results_") + deviceId + QStringLiteral(".json");
    // An id such as "a/b" would give "logcat_results_a/b.json", a path into a subdirectory, so
    // such ids are refused, not rewritten.
    if (deviceId.contains(QLatin1Char('/')) || deviceId.contains(QLatin1Char('\\'))
        || deviceId.contains(QStringLiteral("..")) || deviceId.contains(QChar(0))
        || QDir::isAbsolutePath(name)) {
        throw error(QStringLiteral("device ID cannot name a file: ") + deviceId);
    }
    return name;
}

QByteArray ResultsFile::merge(const std::optional<QByteArray> &oldContent,
                              const TestResultList &results)
{
    // Name -> value in first-seen order; storing an existing name keeps its place.
    nlohmann::ordered_json checks = nlohmann::ordered_json::object();

    if (oldContent) {
        // Checked on the raw bytes, before a tree is built that dump would recurse into level by
        // level. The extra level leaves room for the array around the objects.
        if (LogLines::jsonNestingDepth(*oldContent) > LogLines::kMaxJsonDepth + 1)
            throw error(QStringLiteral("existing file is nested too deeply"));
        nlohmann::ordered_json old;
        try {
            old = nlohmann::ordered_json::parse(oldContent->begin(), oldContent->end());
        } catch (const nlohmann::json::exception &e) {
            throw error(QStringLiteral("existing file is not valid JSON: ")
                        + QString::fromUtf8(e.what()));
        }
        if (!old.is_array())
            throw error(QStringLiteral("existing file is not a JSON array"));
        for (const auto &element : old) {
            if (!element.is_object())
                throw error(QStringLiteral("existing file holds an element that is not an object"));
            // An old element with several members is split up: [{"a":1,"b":2}] comes out as
            // [{"a":1},{"b":2}].
            for (const auto &[name, value] : element.items())
                checks[name] = value;
        }
    }

    // Runs after the old checks so that new values win: [{"wifi":1},{"camera":-1}] merged with
    // {"wifi":0} gives [{"wifi":0},{"camera":-1}].
    for (const TestResult &result : results) {
        for (const auto &[name, value] : result.items())
            checks[name] = value;
    }

    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const auto &[name, value] : checks.items()) {
        nlohmann::ordered_json one = nlohmann::ordered_json::object();
        one[name] = value;
        array.push_back(std::move(one));
    }
    // An indent of -1 keeps the text on one line. With the replace handler, invalid UTF-8 becomes
    // U+FFFD; the default handler would throw a JSON exception that callers catching Error would
    // miss.
    const std::string text = array.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

std::optional<QByteArray> ResultsFile::read(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw error(file.errorString());
    QByteArray content = file.readAll();
    // readAll has no failure result of its own, so without this check a broken read would pass for
    // a shorter file.
    if (file.error() != QFileDevice::NoError)
        throw error(file.errorString());
    return content;
}

void ResultsFile::write(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw error(file.errorString());
    if (file.write(content) != content.size()) {
        // Taken before cancelWriting, which sets an error text of its own.
        const QString message = file.errorString();
        file.cancelWriting();
        throw error(message);
    }
    // Only commit puts the temporary file in place of the old one; leaving the function earlier
    // discards it.
    if (!file.commit())
        throw error(file.errorString());
}
