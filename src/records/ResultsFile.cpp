#include "ResultsFile.h"

#include "BoundedJson.h"
#include "CheckedWrite.h"

#include <QFile>
#include <QFileInfo>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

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

namespace {

// The checks of a results file being merged: first-seen order in a list, and beside it
// each name's place in the list, so storing a name is one hash look-up however many
// names the file holds (a lookup in the ordered object itself is a linear scan).
class CheckMerge {
public:
    void store(const std::string &name, const nlohmann::ordered_json &value)
    {
        const auto [place, added] = m_index.try_emplace(name, m_entries.size());
        if (added)
            m_entries.emplace_back(name, value);
        else
            m_entries[place->second].second = value;
    }
    void store(const std::string &name, nlohmann::ordered_json &&value)
    {
        const auto [place, added] = m_index.try_emplace(name, m_entries.size());
        if (added)
            m_entries.emplace_back(name, std::move(value));
        else
            m_entries[place->second].second = std::move(value);
    }
    void reserve(std::size_t names)
    {
        m_entries.reserve(names);
        m_index.reserve(names);
    }

    // [{"name":value},...], compact.
    QByteArray text() const
    {
        constexpr auto kReplace = nlohmann::json::error_handler_t::replace;
        std::string out;
        out.reserve(m_entries.size() * 16 + 2);
        out += '[';
        for (const auto &[name, value] : m_entries) {
            if (out.size() > 1)
                out += ',';
            out += '{';
            out += nlohmann::ordered_json(name).dump(-1, ' ', false, kReplace);
            out += ':';
            out += value.dump(-1, ' ', false, kReplace);
            out += '}';
        }
        out += ']';
        return QByteArray(out.data(), qsizetype(out.size()));
    }

private:
    std::vector<std::pair<std::string, nlohmann::ordered_json>> m_entries;
    std::unordered_map<std::string, std::size_t> m_index;
};

} // namespace

QByteArray ResultsFile::merge(const std::optional<QByteArray> &oldContent, const HardwareCheckList &results)
{
    CheckMerge checks;
    if (oldContent && !oldContent->isEmpty()) {
        HardwareCheckList old = decode(*oldContent);
        checks.reserve(old.size() + results.size());
        for (auto &element : old) {
            for (auto &[name, value] : element.items())
                checks.store(name, std::move(value));
        }
    }
    for (const auto &result : results) {
        for (const auto &[name, value] : result.items())
            checks.store(name, value);
    }
    return checks.text();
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
    // A file left empty (by a crash, or a full disk under an older writer) holds no result.
    if (content.isEmpty())
        return std::nullopt;
    return content;
}

void ResultsFile::write(const QString &path, const QByteArray &content)
{
    const QString error = checkedwrite::replaceFile(path, content);
    if (!error.isEmpty())
        throw ioError(error);
}

QString ResultsFile::sideFilePath(const QString &path, const QDateTime &utcNow)
{
    static const QString kSuffix = QStringLiteral(".json");
    const QString stem = path.endsWith(kSuffix) ? path.chopped(kSuffix.size()) : path;
    const QString stamp = utcNow.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString side = stem + u'.' + stamp + kSuffix;
    for (int n = 2; QFileInfo::exists(side); ++n)
        side = stem + u'.' + stamp + u'-' + QString::number(n) + kSuffix;
    return side;
}

ResultsFile::Update ResultsFile::update(const QString &path, const HardwareCheckList &results)
{
    QByteArray content;
    QString problem;
    try {
        content = merge(read(path), results);
    } catch (const Error &error) {
        problem = QString::fromUtf8(error.what());
    }
    if (problem.isEmpty()) {
        write(path, content);
        return {path, {}};
    }
    // The old file stays exactly as found; the results must still reach a disk.
    const QString side = sideFilePath(path, QDateTime::currentDateTimeUtc());
    try {
        write(side, merge(std::nullopt, results));
    } catch (const Error &error) {
        throw ioError(QStringLiteral("existing file: ") + problem + QStringLiteral("; ")
                      + QFileInfo(side).fileName() + QStringLiteral(": ") + QString::fromUtf8(error.what()));
    }
    return {side, problem};
}
