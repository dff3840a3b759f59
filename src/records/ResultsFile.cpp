// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "ResultsFile.h"

#include "BoundedJson.h"
#include "CheckedWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cstdint>
#include <deque>
#include <string>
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
        if (nlohmann::ordered_json *held = find(name))
            *held = value;
        else
            add(name, nlohmann::ordered_json(value));
    }
    void store(const std::string &name, nlohmann::ordered_json &&value)
    {
        if (nlohmann::ordered_json *held = find(name))
            *held = std::move(value);
        else
            add(name, std::move(value));
    }
    void reserve(std::size_t names) { m_index.reserve(qsizetype(names)); }

    // [{"name":value},...], compact, exactly as nlohmann's dump() writes it. Names, numbers
    // and texts are written here: a dump() per entry costs an allocation and a locale look-up,
    // which for 100 000 names was most of the merge.
    QByteArray text() const
    {
        std::string out;
        out.reserve(m_entries.size() * 24 + 2);
        out += '[';
        for (const auto &[name, value] : m_entries) {
            if (out.size() > 1)
                out += ',';
            out += '{';
            appendString(out, name);
            out += ':';
            appendValue(out, value);
            out += '}';
        }
        out += ']';
        return QByteArray(out.data(), qsizetype(out.size()));
    }

private:
    // A JSON text as dump() escapes it (valid UTF-8 is written as it is; the decoder refused
    // anything else, and a result from a phone was decoded the same way).
    static void appendString(std::string &out, const std::string &text)
    {
        static constexpr char kHex[] = "0123456789abcdef";
        out += '"';
        // Runs that need no escape are copied whole.
        std::size_t plain = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20)
                continue;
            out.append(text, plain, i - plain);
            plain = i + 1;
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                out += "\\u00";
                out += kHex[(c >> 4) & 0xf];
                out += kHex[c & 0xf];
            }
        }
        out.append(text, plain, std::string::npos);
        out += '"';
    }
    static void appendValue(std::string &out, const nlohmann::ordered_json &value)
    {
        constexpr auto kReplace = nlohmann::json::error_handler_t::replace;
        if (value.is_number_integer() && !value.is_number_unsigned())
            out += std::to_string(value.get<std::int64_t>());
        else if (value.is_number_unsigned())
            out += std::to_string(value.get<std::uint64_t>());
        else if (value.is_string())
            appendString(out, value.get_ref<const std::string &>());
        else
            out += value.dump(-1, ' ', false, kReplace);
    }

    nlohmann::ordered_json *find(const std::string &name)
    {
        const auto place = m_index.constFind(QByteArrayView(name.data(), qsizetype(name.size())));
        return place == m_index.constEnd() ? nullptr : &m_entries[place.value()].second;
    }
    void add(const std::string &name, nlohmann::ordered_json &&value)
    {
        const std::size_t place = m_entries.size();
        m_entries.emplace_back(name, std::move(value));
        // The deque never moves what it holds, so the index can look at the names it keeps.
        const std::string &kept = m_entries.back().first;
        m_index.insert(QByteArrayView(kept.data(), qsizetype(kept.size())), place);
    }

    std::deque<std::pair<std::string, nlohmann::ordered_json>> m_entries;
    QHash<QByteArrayView, std::size_t> m_index;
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
