// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "CentralRules.h"

#include <QRegularExpression>
#include <QStringList>
#include <array>
#include <libpq-fe.h>

namespace central {

namespace {

// Rules and wording for the central store that need no connection: they mask passwords in
// connection strings and messages, sort failures by cause, word the status in English or Spanish,
// and mend values before they are stored. connectionProblem passes libpq's reason through
// withoutSecrets and then oneLine. withoutSecrets masks by value when the string can be parsed and
// by quotation marks when it cannot. readProblemLine builds on statusPanelLine, and
// storableResults on storableText.
bool isSecretKey(const char *keyword)
{
    return qstrcmp(keyword, "password") == 0 || qstrcmp(keyword, "sslpassword") == 0;
}

// A value written back as libpq reads it: bare when it holds no blank, quote or backslash,
// else quoted with those escaped.
QString quotedValue(const QString &value)
{
    // An empty value does not match and is written as '', which libpq needs to read it as empty.
    static const QRegularExpression plain(QStringLiteral("^[^\\s'\\\\]+$"));
    if (plain.match(value).hasMatch())
        return value;
    QString escaped = value;
    // Backslashes go first: it's becomes it\'s, while the other order would double the new
    // backslash to it\\'s, where the quote ends the value.
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + escaped + u'\'';
}

// libpq's parse of a connection string; nullptr when it cannot read it.
struct ParsedConnection {
    explicit ParsedConnection(const QString &connection)
    {
        char *error = nullptr;
        options = PQconninfoParse(connection.toUtf8().constData(), &error);
        // The error names a part of the string, which may be a password: kept only to be
        // shown through withoutSecrets.
        if (error)
            reason = QString::fromUtf8(error);
        PQfreemem(error);
    }
    ~ParsedConnection() { PQconninfoFree(options); }
    ParsedConnection(const ParsedConnection &) = delete;
    ParsedConnection &operator=(const ParsedConnection &) = delete;
    // The array ends with an entry whose keyword is null; val is null for an option the string
    // does not set.
    PQconninfoOption *options = nullptr;
    QString reason;
};

} // namespace

// Options come out in libpq's order and not the string's; a URI is shown in keyword=value form as
// well.
QString shownConnection(const QString &connection)
{
    const ParsedConnection parsed(connection);
    if (!parsed.options)
        return QStringLiteral("(unreadable connection string)");
    QStringList parts;
    for (const PQconninfoOption *option = parsed.options; option->keyword; ++option) {
        if (!option->val || isSecretKey(option->keyword))
            continue;
        parts << QString::fromUtf8(option->keyword) + u'=' + quotedValue(QString::fromUtf8(option->val));
    }
    return parts.join(u' ');
}

QString withoutSecrets(const QString &message, const QString &connection)
{
    QString out = message;
    const ParsedConnection parsed(connection);
    if (!parsed.options) {
        // Quotes in the string itself would pair with libpq's own wrongly: everything from the
        // first quote to the last goes then.
        static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\""));
        // With a quote in the string, a message such as missing "=" after "a"b" would, taken pair
        // by pair, leave b" showing; the outermost match turns it into missing "***".
        static const QRegularExpression outermost(QStringLiteral("\".*\""),
                                                  QRegularExpression::DotMatchesEverythingOption);
        return out.replace(connection.contains(u'"') ? outermost : quoted, QStringLiteral("\"***\""));
    }
    for (const PQconninfoOption *option = parsed.options; option->keyword; ++option) {
        // An empty password is skipped, as replacing an empty text would put *** between the
        // characters of the message.
        if (option->val && *option->val && isSecretKey(option->keyword))
            out.replace(QString::fromUtf8(option->val), QStringLiteral("***"));
    }
    return out;
}

QString connectionProblem(const QString &connection)
{
    const ParsedConnection parsed(connection);
    if (parsed.options)
        return {};
    // libpq gives neither options nor a reason when memory runs out.
    const QString reason = parsed.reason.isEmpty() ? QStringLiteral("out of memory") : parsed.reason;
    return QStringLiteral("connection string not readable: ") + oneLine(withoutSecrets(reason, connection));
}

bool refusedForItsData(const QString &sqlState)
{
    // SQLSTATE classes 22 (data exception), 23 (integrity constraint) and 54 (program limit)
    // concern the run's own values. So 22021 gives true, while 53100, a full disk, gives false, as
    // does an empty state.
    return sqlState.size() == 5
        && (sqlState.startsWith(QLatin1String("22")) || sqlState.startsWith(QLatin1String("23"))
            || sqlState.startsWith(QLatin1String("54")));
}

Status connectFailure(const QString &message, bool passwordNeeded)
{
    if (passwordNeeded)
        return Status::LoginRefused;
    // The server's own words for a refused login (its role, password, database, or its
    // pg_hba.conf rules); libpq's when it had no password to give.
    static const std::array<QLatin1StringView, 7> refusals {
        QLatin1StringView("password authentication failed"),
        QLatin1StringView("authentication failed for user"),
        QLatin1StringView("no password supplied"),
        QLatin1StringView("pg_hba.conf"),
        QLatin1StringView("permission denied for database"),
        QLatin1StringView("does not have connect privilege"),
        QLatin1StringView("is not permitted to log in"),
    };
    for (const QLatin1StringView refusal : refusals)
        if (message.contains(refusal, Qt::CaseInsensitive))
            return Status::LoginRefused;
    // The quoted name after role or database is required, so database "bench" does not exist
    // counts as a refusal, but a host name that cannot be found does not.
    static const QRegularExpression missing(QStringLiteral("\\b(role|database) \"[^\"]*\" does not exist"));
    if (missing.match(message).hasMatch())
        return Status::LoginRefused;
    return Status::NotReachable;
}

// A message "FATAL:  no" with "DETAIL: x" on the next line becomes "FATAL: no; DETAIL: x"; runs of
// blanks shrink to one and empty lines vanish.
QString oneLine(const QString &message)
{
    QStringList lines;
    for (const QString &line : message.split(QRegularExpression(QStringLiteral("[\\r\\n]+")))) {
        const QString squeezed = line.simplified();
        if (!squeezed.isEmpty())
            lines << squeezed;
    }
    return lines.join(QStringLiteral("; "));
}

QString statusConsoleLine(Status status, const QString &detail)
{
    switch (status) {
    case Status::Starting: return {};
    case Status::Connected: return QStringLiteral("Central store connected: ") + detail;
    case Status::LoginRefused: return QStringLiteral("Central store login refused: ") + detail;
    case Status::NotReachable: return QStringLiteral("Central store not reachable: ") + detail;
    case Status::Failing: return QStringLiteral("Central store failing: ") + detail;
    }
    return {};
}

// An unusable queue file outranks the status, and Connected with runs waiting shows their number
// in place of the word connected. Refused runs come last in each form: with a usable queue, 3
// waiting and 1 refused, NotReachable reads "Central: not reachable, 3 waiting, 1 refused" and
// Connected "Central: 3 waiting to be sent, 1 refused".
QString statusPanelLine(Status status, qint64 waiting, const QString &languageCode, qint64 refused,
                        bool queueUsable)
{
    const bool es = languageCode == QLatin1String("es");
    const QString head = QStringLiteral("Central: ");
    // Spanish needs its own singular, rechazado for 1 and rechazados from 2; English refused
    // serves both. Zero or less adds nothing.
    const QString apart = refused <= 0 ? QString()
        : es ? (refused == 1 ? QStringLiteral(", 1 rechazado") : QStringLiteral(", %1 rechazados").arg(refused))
             : QStringLiteral(", %1 refused").arg(refused);
    if (!queueUsable)
        return head + (es ? QStringLiteral("archivo de cola no utilizable, %1 por enviar")
                          : QStringLiteral("queue file not usable, %1 waiting"))
                          .arg(waiting)
            + apart;
    if (status == Status::Connected && waiting > 0)
        return head + (es ? QStringLiteral("%1 por enviar") : QStringLiteral("%1 waiting to be sent")).arg(waiting)
            + apart;
    QString what;
    switch (status) {
    case Status::Starting: what = es ? QStringLiteral("conectando") : QStringLiteral("connecting"); break;
    case Status::Connected: what = es ? QStringLiteral("conectada") : QStringLiteral("connected"); break;
    case Status::LoginRefused: what = es ? QStringLiteral("acceso rechazado") : QStringLiteral("login refused"); break;
    case Status::NotReachable: what = es ? QStringLiteral("no disponible") : QStringLiteral("not reachable"); break;
    case Status::Failing: what = es ? QStringLiteral("rechaza los datos") : QStringLiteral("refusing data"); break;
    }
    // Away or failing with completions kept: both said, the count second.
    if (status != Status::Connected && status != Status::Starting && waiting > 0)
        what += (es ? QStringLiteral(", %1 por enviar") : QStringLiteral(", %1 waiting")).arg(waiting);
    return head + what + apart;
}

QString sendRefusedAgainLabel(const QString &languageCode)
{
    // A code other than es gets English, here and in the other wordings.
    return languageCode == QLatin1String("es") ? QStringLiteral("Reenviar los rechazados")
                                               : QStringLiteral("Send refused runs again");
}

QString readProblemLine(Status status, const QString &detail, const QString &languageCode)
{
    // Zero is passed for waiting: a failed read is no news of the send queue.
    const QString line = statusPanelLine(status, 0, languageCode);
    return detail.isEmpty() ? line : line + QStringLiteral(" — ") + detail;
}

QString readingLabel(const QString &languageCode)
{
    return languageCode == QLatin1String("es") ? QStringLiteral("Leyendo todos los bancos…")
                                               : QStringLiteral("Reading all benches…");
}

QString viewLabel(bool allBenches, const QString &languageCode)
{
    const bool es = languageCode == QLatin1String("es");
    if (allBenches)
        return es ? QStringLiteral("Todos los bancos") : QStringLiteral("All benches");
    return es ? QStringLiteral("Este banco") : QStringLiteral("This bench");
}

QString phoneKey(const QString &imei, const QString &serial)
{
    return imei.isEmpty() ? serial : imei;
}

QString storableText(QString text)
{
    // PostgreSQL text cannot hold U+0000. One character replaces one, so the length stays the
    // same.
    return text.replace(QChar(u'\0'), QChar(0xFFFD));
}

namespace {

HardwareCheck storableJson(const HardwareCheck &value)
{
    if (value.is_string()) {
        std::string text = value.get<std::string>();
        // Strings without a NUL come back as they are, with no trip through QString.
        if (text.find('\0') == std::string::npos)
            return value;
        return storableText(QString::fromStdString(text)).toStdString();
    }
    if (value.is_array()) {
        // Made as an array at once: a default value is JSON null, so an empty array would
        // otherwise come back as null.
        HardwareCheck out = HardwareCheck::array();
        for (const HardwareCheck &element : value)
            out.push_back(storableJson(element));
        return out;
    }
    if (value.is_object()) {
        HardwareCheck out = HardwareCheck::object();
        // Names are mended like values; if two become equal that way, the later member's value
        // stays.
        for (auto member = value.begin(); member != value.end(); ++member)
            out[storableText(QString::fromStdString(member.key())).toStdString()] = storableJson(member.value());
        return out;
    }
    return value;
}

} // namespace

// The input is not changed: each element is copied, in order, with NULs replaced at every depth.
HardwareCheckList storableResults(const HardwareCheckList &results)
{
    HardwareCheckList out;
    out.reserve(results.size());
    for (const HardwareCheck &check : results)
        out.push_back(storableJson(check));
    return out;
}

} // namespace central
