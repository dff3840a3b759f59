// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "DeviceReport.h"

#include "CheckedWrite.h"
#include "Console.h"
#include "Detached.h"
#include "OnWorker.h"
#include "PdfReportWriter.h"
#include "ReportContent.h"
#include "ReportFolder.h"

#include <QColor>
#include <QCoroFuture>
#include <QCoroSignal>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <stdexcept>
#if defined(__GLIBC__) || defined(Q_OS_WIN)
#include <malloc.h>
#endif

namespace {

const QString kSuggestedFileName = QStringLiteral("device_diagnostic_report.pdf");

class ExportError : public std::runtime_error {
public:
    explicit ExportError(const QString &text) : std::runtime_error(text.toStdString()) {}
};

// Creates one folder level; its parent must exist already.
void ensureFolder(const QString &path)
{
    if (QFileInfo(path).isDir())
        return;
    if (!QDir().mkdir(path))
        throw ExportError(QStringLiteral("Cannot create folder ") + QDir::toNativeSeparators(path));
}

// The export's file work runs on workers (an ExportError comes back through the future).
//
// The dellivorn folder first, then the phone's folder inside it; a refused IMEI fails
// after the dellivorn folder exists, as it did before the phone's folder was looked at.
void makeFolders(const QString &dellivorn, const report::PathChoice &folder)
{
    ensureFolder(dellivorn);
    if (!folder.ok())
        throw ExportError(folder.error);
    ensureFolder(folder.path);
}

// The PDF replaces a file of that name only once it is whole on disk (every write, the
// flush and the sync checked): a full disk leaves the old report as it was.
void writePdf(const QString &path, const QByteArray &bytes)
{
    if (const QString error = checkedwrite::replaceFile(path, bytes); !error.isEmpty())
        throw ExportError(QDir::toNativeSeparators(path) + QStringLiteral(": ") + error);
}

QVariantMap item(const QString &kind, const QString &text, const QString &icon = {}, int iconSize = 0)
{
    QVariantMap map;
    map.insert(QStringLiteral("kind"), kind);
    map.insert(QStringLiteral("text"), text);
    map.insert(QStringLiteral("icon"), icon);
    map.insert(QStringLiteral("iconSize"), iconSize);
    if (kind == QLatin1String("title")) {
        map.insert(QStringLiteral("textStyle"), QStringLiteral("largeTitle"));
        map.insert(QStringLiteral("colorRole"), QStringLiteral("onBackground"));
    } else if (kind == QLatin1String("heading")) {
        map.insert(QStringLiteral("textStyle"), QStringLiteral("mediumTitle"));
        map.insert(QStringLiteral("colorRole"), QStringLiteral("onBackground"));
    } else if (kind == QLatin1String("line")) {
        map.insert(QStringLiteral("textStyle"), QStringLiteral("mediumBody"));
        map.insert(QStringLiteral("colorRole"), QStringLiteral("onSurface"));
    } else if (kind == QLatin1String("button")) {
        map.insert(QStringLiteral("textStyle"), QString());
        map.insert(QStringLiteral("colorRole"), QStringLiteral("onPrimary"));
    } else {
        map.insert(QStringLiteral("textStyle"), QString());
        map.insert(QStringLiteral("colorRole"), QString());
    }
    return map;
}

// Scrolling a report of thousands of checks makes and drops rows of chips by the
// thousand: the script engine keeps the rows' data until it next collects, and the C
// library keeps what they freed for the process's own reuse, 15-20 MB after a long
// report, which a bench left open all day would carry for nothing. Both are handed
// back when the page closes; it costs a few milliseconds at a moment nobody waits on.
constexpr std::chrono::milliseconds kReleaseDelay{1000};

void releaseFreeHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#elif defined(Q_OS_WIN)
    _heapmin();
#endif
}

} // namespace

DeviceReport::DeviceReport(QObject *parent)
    : DeviceReport([](const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }, parent)
{
}

DeviceReport::DeviceReport(FileOpener opener, QObject *parent)
    : QObject(parent)
    , m_chipRows(new CheckChipRows(this))
    , m_opener(std::move(opener))
{
    rebuild();
}

DeviceReport::~DeviceReport()
{
    // The page's items and rows go in this pass and the next few turns of the event
    // loop; a second later they are all gone.
    if (QQmlEngine *engine = m_engine.data()) {
        QTimer::singleShot(kReleaseDelay, engine, [engine] {
            engine->collectGarbage();
            releaseFreeHeap();
        });
    }
}

void DeviceReport::classBegin()
{
    m_engine = qmlEngine(this);
}

void DeviceReport::setRecord(const QVariantMap &record)
{
    m_record = record;
    rebuild();
}

void DeviceReport::setHardwareChecks(const QVariant &checks)
{
    m_checksValue = checks;
    m_checks = toCheckList(checks);
    rebuild();
}

HardwareCheckList DeviceReport::toCheckList(const QVariant &checks)
{
    if (checks.metaType() == QMetaType::fromType<HardwareCheckList>())
        return checks.value<HardwareCheckList>();
    HardwareCheckList list;
    if (!checks.canConvert<QVariantList>())
        return list;
    // A list built in QML: each entry goes through JSON so it reads like a file entry.
    for (const QVariant &entry : checks.toList()) {
        const QByteArray json = QJsonDocument::fromVariant(entry).toJson(QJsonDocument::Compact);
        list.push_back(nlohmann::ordered_json::parse(json.toStdString(), nullptr, false));
    }
    return list;
}

void DeviceReport::rebuild()
{
    const auto content = report::ReportContent::fromRecord(m_record, m_checks);
    m_items = {
        item(QStringLiteral("title"), QStringLiteral("Device Diagnostic Report")),
        item(QStringLiteral("line"), QStringLiteral("Diagnose ID: ") + content.iemi,
             QStringLiteral("info_outline"), 32),
        item(QStringLiteral("heading"), QStringLiteral("Hardware Details")),
        item(QStringLiteral("line"), QStringLiteral("Manufacturer: ") + content.manufacturer,
             QStringLiteral("build_circle")),
        item(QStringLiteral("line"), QStringLiteral("Type: Smartphone"), QStringLiteral("device_unknown")),
        item(QStringLiteral("line"), QStringLiteral("Model: ") + content.model, QStringLiteral("model_training")),
        item(QStringLiteral("line"), QStringLiteral("IMEI: ") + content.iemi, QStringLiteral("confirmation_num")),
        item(QStringLiteral("heading"), QStringLiteral("Software Information")),
        item(QStringLiteral("line"), QStringLiteral("OS Name: Android"), QStringLiteral("phone_android")),
        item(QStringLiteral("line"), QStringLiteral("OS Version: 14"), QStringLiteral("system_update_alt")),
        item(QStringLiteral("heading"), QStringLiteral("Hardware Check")),
        item(QStringLiteral("chips"), QString()),
        item(QStringLiteral("heading"), QStringLiteral("Report Details")),
        item(QStringLiteral("line"), QStringLiteral("Diagnostic Date: ") + content.createdAt,
             QStringLiteral("calendar_today")),
        item(QStringLiteral("button"), QStringLiteral("Download Report"), QStringLiteral("download")),
    };
    // Under the title, what the phone's checks come to at a glance: the page words it in the language
    // chosen and as wide as it has room for. A report without checks has none to tell.
    if (content.summary.checks > 0) {
        QVariantMap outcome = item(QStringLiteral("outcome"), QString());
        outcome.insert(QStringLiteral("checks"), content.summary.checks);
        outcome.insert(QStringLiteral("failed"), content.summary.failed);
        m_items.insert(1, outcome);
    }
    m_chipRows->setChips(content.checks);
    emit contentChanged();
}

void DeviceReport::downloadReport()
{
    // The one save dialog answers one export at a time: a press while an export waits
    // for its name (the folders still being made, so the dialog is not open yet) would
    // otherwise share that answer and write the same file twice.
    if (m_waitingForFileName) {
        console::line(QStringLiteral("Export refused, another is waiting for its file name: ")
                      + report::recordText(m_record, QStringLiteral("iemi")));
        return;
    }
    startDetached(_downloadReport());
}

void DeviceReport::setLanguageCode(const QString &languageCode)
{
    if (languageCode == m_languageCode)
        return;
    m_languageCode = languageCode;
    emit languageCodeChanged();
    if (m_exportNote.outcome != report::ExportNote::Outcome::None)
        emit exportNoteChanged();
}

void DeviceReport::showExportNote(report::ExportNote note)
{
    m_exportNote = std::move(note);
    emit exportNoteChanged();
    emit exportNoteShown();
}

void DeviceReport::dismissExportNote()
{
    if (m_exportNote.outcome == report::ExportNote::Outcome::None)
        return;
    m_exportNote = {};
    emit exportNoteChanged();
}

void DeviceReport::setWaitingForFileName(bool waiting)
{
    if (waiting == m_waitingForFileName)
        return;
    m_waitingForFileName = waiting;
    emit waitingForFileNameChanged();
}

namespace {

QString dialogAnswerText(const QVariant &selectedFile)
{
    if (selectedFile.metaType() != QMetaType::fromType<QUrl>())
        return selectedFile.toString();
    const QUrl url = selectedFile.toUrl();
    // Qt Quick's own dialog answers with a bare path made a url (no scheme): as text it
    // would keep "<", "%" and the like percent-encoded, and a "?" or "#" in the name starts
    // a query or a fragment: "<i>a #1.pdf" was saved as "%3Ci%3Ea #1.pdf". Its parts,
    // decoded and put together again, are the path.
    // A file: url stays a url, decoded when the name is taken from it.
    if (url.scheme().isEmpty()) {
        QString path = url.path(QUrl::FullyDecoded);
        if (url.hasQuery())
            path += u'?' + url.query(QUrl::FullyDecoded);
        if (url.hasFragment())
            path += u'#' + url.fragment(QUrl::FullyDecoded);
        return path;
    }
    return url.toString();
}

} // namespace

void DeviceReport::acceptSaveDialog(const QVariant &selectedFile)
{
    emit saveDialogClosed(true, dialogAnswerText(selectedFile));
}

bool DeviceReport::replacesFile(const QVariant &selectedFile) const
{
    const report::PathChoice folder = report::reportFolder(QDir::currentPath(), m_record.value(QStringLiteral("iemi")));
    const report::PathChoice name = report::chosenFileName(dialogAnswerText(selectedFile));
    // An answer the export refuses replaces nothing; the export reports it.
    if (!folder.ok() || !name.ok())
        return false;
    return QFileInfo::exists(folder.path + u'/' + name.path);
}

void DeviceReport::rejectSaveDialog()
{
    emit saveDialogClosed(false, QString());
}

QCoro::Task<> DeviceReport::_downloadReport()
{
    // The export works on its own copies: once the save dialog has answered, it runs on
    // if the page is closed meanwhile.
    QPointer<DeviceReport> self(this);
    const QVariantMap record = m_record;
    const HardwareCheckList checks = m_checks;
    const FileOpener opener = m_opener;
    const QString languageCode = m_languageCode;
    // Taken at once, before the first wait, so a second press in the same moment is
    // refused; given back when the dialog answered or the export ended before asking.
    setWaitingForFileName(true);
    // Once only: by the time this export ends, a later press may be waiting in its turn.
    struct WaitEnd {
        QPointer<DeviceReport> report;
        void operator()()
        {
            if (report)
                report->setWaitingForFileName(false);
            report = nullptr;
        }
        ~WaitEnd() { (*this)(); }
    } answered{self};
    try {
        const QString workingDir = QDir::currentPath();
        const report::PathChoice folder = report::reportFolder(workingDir, record.value(QStringLiteral("iemi")));
        QFuture<void> making
            = onWorker([dellivorn = report::dellivornFolder(workingDir), folder] { makeFolders(dellivorn, folder); });
        co_await making;
        // Closed while the folders were made: there is no page left to ask for a name.
        if (!self)
            co_return;

        // Listen before asking, so an answer given at once is not missed.
        auto answer = qCoro(this, &DeviceReport::saveDialogClosed);
        emit saveFileRequested(QUrl::fromLocalFile(folder.path + u'/' + kSuggestedFileName),
                               QUrl::fromLocalFile(folder.path));
        const auto [accepted, chosenPath] = co_await std::move(answer);
        answered();
        if (!accepted) {
            console::line(QStringLiteral("User canceled the save dialog"));
            co_return;
        }
        const report::PathChoice name = report::chosenFileName(chosenPath);
        if (!name.ok())
            throw ExportError(name.error);
        const QString target = folder.path + u'/' + name.path;

        auto content = report::ReportContent::fromRecord(record, checks);
        content.languageCode = languageCode;
        QFuture<report::PdfOutcome> building = onWorker([content] { return report::buildReportPdf(content); });
        const report::PdfOutcome pdf = co_await building;
        if (!pdf.error.isEmpty())
            throw ExportError(pdf.error);
        if (pdf.itemsLeftOut > 0)
            console::line(QStringLiteral("Report page full, items left out: ") + QString::number(pdf.itemsLeftOut));

        QFuture<void> writing = onWorker([target, bytes = pdf.bytes] { writePdf(target, bytes); });
        co_await writing;
        console::line(QStringLiteral("Report downloaded to ") + QDir::toNativeSeparators(target));
        const bool opened = !opener || opener(target);
        if (!opened)
            console::line(QStringLiteral("No program could open the report: ") + QDir::toNativeSeparators(target));
        // The page may have been closed meanwhile: then there is nobody to tell.
        if (self) {
            using Outcome = report::ExportNote::Outcome;
            self->showExportNote({opened ? Outcome::Saved : Outcome::SavedNotOpened, name.path,
                                  QDir::toNativeSeparators(folder.path), {}});
        }
    } catch (const std::exception &error) {
        const QString reason = QString::fromUtf8(error.what());
        console::line(QStringLiteral("Error: ") + reason);
        if (self)
            self->showExportNote({report::ExportNote::Outcome::NotSaved, {}, {}, reason});
    }
}
