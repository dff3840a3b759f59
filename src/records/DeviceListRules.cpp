#include "DeviceListRules.h"

namespace devicelist {

QString phoneLabel(const DeviceRecord &record)
{
    return record.value(QStringLiteral("manufacturer")).toString() + QLatin1Char(' ')
           + record.value(QStringLiteral("model")).toString();
}

QString dateColumn(const QString &createdAt)
{
    return createdAt.left(11);
}

QString searchKey(const QString &text)
{
    return text.toLower();
}

QList<int> matchingRows(const QList<QString> &searchKeys, const QString &query)
{
    QList<int> rows;
    rows.reserve(searchKeys.size());
    if (query.isEmpty()) {
        for (int row = 0; row < searchKeys.size(); ++row)
            rows.append(row);
        return rows;
    }
    const QString key = searchKey(query);
    for (int row = 0; row < searchKeys.size(); ++row) {
        if (searchKeys[row].contains(key))
            rows.append(row);
    }
    return rows;
}

QString printedRecord(const DeviceRecord &record)
{
    static const char *const columns[] = {"id", "manufacturer", "model", "iemi", "sno", "createdAt"};
    QStringList parts;
    for (const char *column : columns)
        parts << QString::fromLatin1(column) + QStringLiteral(": ") + record.value(QString::fromLatin1(column)).toString();
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QString printedChecks(const HardwareCheckList &checks)
{
    return QString::fromStdString(HardwareCheck(checks).dump());
}

std::optional<QString> resultsFileName(const QString &serial)
{
    // The serial comes from the phone: anything that could make the name a path is refused.
    if (serial.contains(QLatin1Char('/')) || serial.contains(QLatin1Char('\\')) || serial.contains(QChar(0)))
        return std::nullopt;
    return QStringLiteral("logcat_results_") + serial + QStringLiteral(".json");
}

HardwareCheckList parseHardwareChecks(const QByteArray &text)
{
    HardwareCheck document;
    try {
        document = HardwareCheck::parse(text.constData(), text.constData() + text.size());
    } catch (const HardwareCheck::exception &error) {
        throw ResultsFileError(std::string("not valid JSON: ") + error.what());
    }
    if (!document.is_array())
        throw ResultsFileError("the top level is not an array");
    HardwareCheckList checks;
    checks.reserve(document.size());
    for (auto &element : document) {
        if (!element.is_object())
            throw ResultsFileError("an element is not an object: " + element.dump());
        checks.push_back(std::move(element));
    }
    return checks;
}

} // namespace devicelist
