// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "DeviceCardState.h"

#include "Console.h"
#include "Detached.h"
#include "LogCat.h"
#include "PendingRecords.h"
#include "ProgressBroadcaster.h"
#include "RunSummary.h"

#include <QLocale>
#include <cmath>
#include <exception>

namespace card {

namespace {
constexpr int kTitlePartLength = 6;
// The probe's battery line starts with "level: ", seven characters.
constexpr int kBatteryLabelLength = 7;
const QString kNotAvailable = QStringLiteral("N/A");
} // namespace

QString safeSubstring(const QString &text, int limit)
{
    if (text.isNull())
        return kNotAvailable;
    if (text.size() < limit)
        return text;
    return text.left(std::min(limit, kTitlePartLength));
}

QString cardTitle(const DeviceProperties &properties)
{
    // Absent means no entry at all; a phone that answered nothing has "" and shows nothing.
    const auto part = [&properties](const QString &key) {
        if (!properties.contains(key))
            return QString();
        const QString value = properties.value(key);
        return value.isNull() ? QString(QLatin1String("")) : value;
    };
    const QString manufacturer = part(QStringLiteral("manufacturer"));
    const QString model = part(QStringLiteral("model"));
    return safeSubstring(manufacturer, int(manufacturer.size())) + QLatin1Char(' ')
        + safeSubstring(model, int(model.size()));
}

QString batteryFigure(const QString &batteryLevel)
{
    if (batteryLevel.size() <= kBatteryLabelLength)
        return QString(QLatin1String(""));
    return batteryLevel.mid(kBatteryLabelLength);
}

QString infoValue(const DeviceProperties &properties, const QString &key)
{
    return properties.contains(key) ? properties.value(key) : kNotAvailable;
}

QVariantMap cardTexts(const DeviceProperties &properties)
{
    QVariantMap texts;
    texts.insert(QStringLiteral("title"), cardTitle(properties));
    for (const char *key : {"model", "manufacturer", "androidVersion", "serialNumber", "imeiOutput"}) {
        const QString name = QString::fromLatin1(key);
        texts.insert(name, infoValue(properties, name));
    }
    // A phone that told nothing (not authorised yet, say) is named by the id adb knows it by.
    const QString serialKey = QStringLiteral("serialNumber");
    if (properties.contains(serialKey) && properties.value(serialKey).isEmpty())
        texts.insert(serialKey, properties.value(DeviceProperties::idKey, QStringLiteral("")));
    // An absent status is not "true", so it shows the red padlock like any other text.
    texts.insert(QStringLiteral("mdmStatus"), properties.value(QStringLiteral("mdm_status"), QStringLiteral("")));
    texts.insert(QStringLiteral("battery"), batteryFigure(properties.value(QStringLiteral("batterylevel"))));
    texts.insert(QStringLiteral("ram"), properties.value(QStringLiteral("ram"), QStringLiteral("")));
    return texts;
}

Need needForState(const QString &state)
{
    if (state == QLatin1String("device"))
        return Need::None;
    if (state == QLatin1String("unauthorized"))
        return Need::AcceptDebugging;
    if (state == QLatin1String("offline"))
        return Need::Reconnect;
    return Need::NotReady;
}

Need needForLaunch(launchapp::Outcome outcome)
{
    switch (outcome) {
    case launchapp::Outcome::Started:
        return Need::None;
    case launchapp::Outcome::InstallFailed:
        return Need::InstallFailed;
    case launchapp::Outcome::StartFailed:
        return Need::StartFailed;
    case launchapp::Outcome::AppFileMissing:
        return Need::AppFileMissing;
    }
    return Need::None;
}

QString formatProgress(double progress)
{
    QString text = QString::number(progress, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && std::isfinite(progress))
        text += QStringLiteral(".0");
    return text;
}

QString progressLabel(double progress)
{
    // std::lround rounds halves away from zero.
    return QString::number(std::lround(progress * 100.0)) + QStringLiteral("/100");
}

} // namespace card

DeviceCardState::DeviceCardState(DeviceProperties properties, QObject *parent)
    : QObject(parent)
    , m_properties(std::move(properties))
{
}

void DeviceCardState::start()
{
    if (m_disposed)
        return;
    if (m_following) {
        unsubscribe();
        if (!m_completionStarted)
            LogCat::stopLogCat(m_startedId);
    }
    m_following = true;
    m_completionStarted = false;
    setLaunchProblem(card::Need::None, QString());
    resetProgress();
    m_startedId = deviceId();
    console::phoneLine(m_startedId, QStringLiteral("debug : device card ") + m_startedId);
    if (m_startedId.isNull())
        return;
    try {
        LogCat::startLogCat(m_startedId);
        ProgressBroadcaster *stream = LogCat::getProgressStream(m_startedId);
        _progressSubscription = connect(stream, &ProgressBroadcaster::count, this, &DeviceCardState::onCount);
        // The stream has ended for good; a later stream for the same id is not ours.
        m_closedSubscription = connect(stream, &ProgressBroadcaster::closed, this, &DeviceCardState::unsubscribe);
    } catch (const std::exception &error) {
        console::phoneLine(m_startedId, QStringLiteral("Error starting LogCat: ") + QString::fromUtf8(error.what()));
    }
}

void DeviceCardState::resetProgress()
{
    if (!m_runResults.empty()) {
        m_runResults.clear();
        emit runResultsChanged();
    }
    if (m_progress == 0.0)
        return;
    m_progress = 0.0;
    emit progressChanged();
}

void DeviceCardState::stop()
{
    if (m_disposed || !m_following)
        return;
    unsubscribe();
    m_following = false;
    if (m_completionStarted)
        return;
    LogCat::stopLogCat(m_startedId);
    resetProgress();
}

void DeviceCardState::setProperties(DeviceProperties properties)
{
    if (properties == m_properties)
        return;
    m_properties = std::move(properties);
    emit propertiesChanged();
}

void DeviceCardState::setPhoneState(const QString &state)
{
    if (state == m_phoneState)
        return;
    m_phoneState = state;
    emit needChanged();
}

void DeviceCardState::setLaunchProblem(card::Need need, const QString &reason)
{
    if (need == m_launchProblem && reason == m_launchReason)
        return;
    m_launchProblem = need;
    m_launchReason = reason;
    emit needChanged();
}

DeviceCardState::Need DeviceCardState::need() const
{
    const card::Need phone = card::needForState(m_phoneState);
    return Need(int(phone != card::Need::None ? phone : m_launchProblem));
}

QString DeviceCardState::needDetail() const
{
    switch (need()) {
    case NotReady:
        return m_phoneState;
    case InstallFailed:
    case StartFailed:
    case AppFileMissing:
        return m_launchReason;
    default:
        return QString();
    }
}

void DeviceCardState::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    unsubscribe();
    LogCat::stopLogCat(deviceId());
}

void DeviceCardState::unsubscribe()
{
    disconnect(_progressSubscription);
    disconnect(m_closedSubscription);
}

void DeviceCardState::onCount(int count)
{
    // A count still queued when the run completed must not move the card off "Testing complete".
    if (m_completionStarted || m_disposed || !m_following)
        return;
    m_progress = count / 100.0;
    emit progressChanged();
    console::phoneLine(m_startedId, QStringLiteral("my debug ") + card::formatProgress(m_progress));
    if (m_progress < 1.0)
        return;

    m_completionStarted = true;
    console::phoneLine(m_startedId, QStringLiteral("my debug"));
    unsubscribe();
    LogCat::stopLogCat(deviceId());
    startDetached(runCompletion());
}

QCoro::Task<> DeviceCardState::runCompletion()
{
    // The card may be deleted while the record is stored: everything read from it after a
    // wait goes through the guard.
    QPointer<DeviceCardState> self(this);
    const QString startedId = m_startedId;
    PendingRecord record {
        m_properties.value(QStringLiteral("manufacturer"), QStringLiteral("")),
        m_properties.value(QStringLiteral("model"), QStringLiteral("")),
        m_properties.value(QStringLiteral("imeiOutput"), QStringLiteral("")),
        m_properties.value(QStringLiteral("serialNumber"), QStringLiteral("")),
    };
    std::optional<PendingResults> results = LogCat::resultsToWrite(deviceId());
    const std::shared_ptr<const TestResultList> reported = results ? results->source : nullptr;
    const QString model = record.model;
    const QString imei = record.iemi;
    if (reported && !reported->empty()) {
        m_runResults = *reported;
        emit runResultsChanged();
    }

    // The record and the results file go together: what the disk cannot take now (a store
    // that cannot write, a full disk) is kept and written later, each failure said once,
    // and the results file never waits on the record store.
    co_await PendingRecords::instance().complete(std::move(record), std::move(results));
    console::phoneLine(startedId, QStringLiteral("my id : ") + startedId);
    // The line support reads a day's log by: which phone, and what failed.
    console::phoneLine(startedId, runsummary::testedLine(model, imei, reported ? *reported : TestResultList()));
    if (self)
        emit self->completionFinished();
}
