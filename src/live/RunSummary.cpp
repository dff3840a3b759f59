// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "RunSummary.h"

namespace runsummary {

namespace {
bool failed(const TestResult &status)
{
    if (status.is_number_integer())
        return status.get<long long>() == 0;
    if (status.is_number_unsigned())
        return status.get<unsigned long long>() == 0;
    return status.is_string() && status.get_ref<const std::string &>() == "0";
}
} // namespace

QStringList failedChecks(const TestResultList &results)
{
    // Name to its last status, in the order names were first seen.
    TestResult last = TestResult::object();
    for (const TestResult &result : results) {
        if (!result.is_object())
            continue;
        for (auto member = result.begin(); member != result.end(); ++member)
            last[member.key()] = member.value();
    }
    QStringList names;
    for (auto member = last.begin(); member != last.end(); ++member)
        if (failed(member.value()))
            names.append(QString::fromStdString(member.key()));
    return names;
}

QString testedLine(const QString &model, const QString &imei, const TestResultList &results)
{
    const QStringList failedNames = failedChecks(results);
    return QStringLiteral("Phone tested: model ") + model + QStringLiteral(", IMEI ") + imei
        + QStringLiteral(", failed checks: ")
        + (failedNames.isEmpty() ? QStringLiteral("none") : failedNames.join(QStringLiteral(", ")));
}

} // namespace runsummary
