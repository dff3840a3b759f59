#include "ResultsFile.h"

#include "BoundedJson.h"

#include <QFile>
#include <QSaveFile>

namespace {

ResultsFile::Error ioError(const QString &message)
{
    return ResultsFile::Error(ResultsFile::Error::Kind::Io, message);
}

ResultsFile::Error contentError(const QString &message)
{
    return ResultsFile::Error(ResultsFile::Error::Kind::Content, message);
}

QString tooLarge()
{
    return QStringLiteral("larger than %1 bytes").arg(ResultsFile::kMaxFileBytes);
}

bool forbiddenOnWindows(QChar c)
{
    return c.unicode() < 0x20 || QStringView(u"<>:\"/\\|?*").contains(c);
}

} // namespace

ResultsFile::Error::Error(Kind kind, const QString &message)
    : std::runtime_error(message.toStdString())
    , m_kind(kind)
{
}

std::optional<QString> ResultsFile::fileName(const QString &deviceId, FileNameRules rules)
{
    QString id = deviceId;
    if (rules == FileNameRules::Windows) {
        for (QChar &c : id) {
            if (forbiddenOnWindows(c))
                c = u'_';
        }
    } else if (id.contains(u'/') || id.contains(u'\\') || id.contains(QStringLiteral(".."))
               || id.contains(QChar::Null)) {
        return std::nullopt;
    }
    return QStringLiteral("logcat_results_") + id + QStringLiteral(".json");
}

HardwareCheckList ResultsFile::decode(QByteArrayView content)
{
    if (content.size() > kMaxFileBytes)
        throw contentError(tooLarge());
    boundedjson::Decoded decoded = boundedjson::decode(content, kMaxDepth);
    if (!decoded.ok())
        throw contentError(decoded.error);
    if (!decoded.value.is_array())
        throw contentError(QStringLiteral("not a JSON array"));
    HardwareCheckList checks;
    checks.reserve(decoded.value.size());
    for (auto &element : decoded.value) {
        if (!element.is_object())
            throw contentError(QStringLiteral("element %1 is not an object").arg(checks.size() + 1));
        checks.push_back(std::move(element));
    }
    return checks;
}

QByteArray ResultsFile::merge(const std::optional<QByteArray> &oldContent, const HardwareCheckList &results)
{
    // Name -> value in first-seen order; storing an existing name keeps its place.
    nlohmann::ordered_json checks = nlohmann::ordered_json::object();

    if (oldContent) {
        for (const auto &element : decode(*oldContent)) {
            for (const auto &[name, value] : element.items())
                checks[name] = value;
        }
    }

    for (const auto &result : results) {
        for (const auto &[name, value] : result.items())
            checks[name] = value;
    }

    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const auto &[name, value] : checks.items()) {
        nlohmann::ordered_json one = nlohmann::ordered_json::object();
        one[name] = value;
        array.push_back(std::move(one));
    }
    const std::string text = array.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

std::optional<QByteArray> ResultsFile::read(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw ioError(file.errorString());
    if (file.size() > kMaxFileBytes)
        throw contentError(tooLarge());
    // Read in pieces: the size may change meanwhile, or be unknown for a special file,
    // and no more than one piece past the limit is ever held.
    QByteArray content;
    for (;;) {
        const QByteArray piece = file.read(64 * 1024);
        if (piece.isEmpty())
            break;
        content.append(piece);
        if (content.size() > kMaxFileBytes)
            throw contentError(tooLarge());
    }
    if (file.error() != QFileDevice::NoError)
        throw ioError(file.errorString());
    return content;
}

void ResultsFile::write(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ioError(file.errorString());
    if (file.write(content) != content.size()) {
        const QString message = file.errorString();
        file.cancelWriting();
        throw ioError(message);
    }
    if (!file.commit())
        throw ioError(file.errorString());
}
