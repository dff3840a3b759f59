// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "CheckChipRows.h"
#include "ExportNote.h"
#include "HardwareCheck.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>
#include <functional>

// The diagnostic report of one stored phone: what the report page shows, and the
// export of the same report as a one-page PDF in the phone's report folder.
class DeviceReport : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The stored phone (id, manufacturer, model, iemi, sno, createdAt).
    Q_PROPERTY(QVariantMap record READ record WRITE setRecord NOTIFY contentChanged)
    // A HardwareCheckList, or a list of one-member objects when given from QML.
    Q_PROPERTY(QVariant hardwareChecks READ hardwareChecks WRITE setHardwareChecks NOTIFY contentChanged)
    // The page's items in order, each a map: kind ("title", "line", "heading", "chips",
    // "button"), text, icon (Material ligature, may be empty), iconSize (0: default),
    // textStyle ("largeTitle", "mediumTitle", "mediumBody") and colorRole ("onBackground",
    // "onSurface", "onPrimary").
    Q_PROPERTY(QVariantList items READ items NOTIFY contentChanged)
    // The check chips in list order, broken into rows for the page's width.
    Q_PROPERTY(CheckChipRows *chipRows READ chipRows CONSTANT)
    // An export is waiting for its save dialog's answer; a further press is refused
    // meanwhile, so one answer never serves two exports.
    Q_PROPERTY(bool waitingForFileName READ waitingForFileName NOTIFY waitingForFileNameChanged)
    // The language of the export's note ("en", "es"): the page hands over the one chosen.
    Q_PROPERTY(QString languageCode READ languageCode WRITE setLanguageCode NOTIFY languageCodeChanged)
    // The note on how the last export ended, in that language; empty when there is none
    // (none yet, or dismissed). exportNoteKind says which: "saved", "notOpened", "notSaved".
    Q_PROPERTY(QString exportNote READ exportNote NOTIFY exportNoteChanged)
    Q_PROPERTY(QString exportNoteKind READ exportNoteKind NOTIFY exportNoteChanged)

public:
    // How the written file is shown; false when nothing could show it. The report page opens
    // it with the system's default application; whoever makes a report without a page (a
    // test, a benchmark) names its own.
    using FileOpener = std::function<bool(const QString &path)>;

    explicit DeviceReport(QObject *parent = nullptr);
    explicit DeviceReport(FileOpener opener, QObject *parent = nullptr);
    // Once the page is gone, what it held is handed back (see the .cpp).
    ~DeviceReport() override;

    void classBegin() override;
    void componentComplete() override {}

    QVariantMap record() const { return m_record; }
    void setRecord(const QVariantMap &record);
    QVariant hardwareChecks() const { return m_checksValue; }
    void setHardwareChecks(const QVariant &checks);

    QVariantList items() const { return m_items; }
    CheckChipRows *chipRows() const { return m_chipRows; }
    bool waitingForFileName() const { return m_waitingForFileName; }
    QString languageCode() const { return m_languageCode; }
    void setLanguageCode(const QString &languageCode);
    QString exportNote() const { return report::exportNoteText(m_exportNote, m_languageCode); }
    QString exportNoteKind() const { return report::exportNoteKind(m_exportNote.outcome); }
    // The page has shown the note long enough, or the operator put it away.
    Q_INVOKABLE void dismissExportNote();

    // The "Download Report" button: starts the export and returns at once.
    Q_INVOKABLE void downloadReport();
    // The export itself; completes after the file was opened, or on cancel or failure. (Its
    // leading underscore is the name the rest of the bench's documentation uses.)
    QCoro::Task<> _downloadReport();

    // The save dialog's answers. selectedFile may be a url or a path, with or
    // without the file:// scheme.
    Q_INVOKABLE void acceptSaveDialog(const QVariant &selectedFile);
    Q_INVOKABLE void rejectSaveDialog();
    // Whether saving under the dialog's answer would replace an existing file: the file
    // the export writes (the report folder and the answer's base name), which need not be
    // the one the dialog pointed at.
    Q_INVOKABLE bool replacesFile(const QVariant &selectedFile) const;

    // A HardwareCheckList from what QML or C++ handed over; anything else gives none.
    static HardwareCheckList toCheckList(const QVariant &checks);

signals:
    void contentChanged();
    void waitingForFileNameChanged();
    // Asks the page to open its save dialog in `folder`, suggesting `suggestedFile`.
    void saveFileRequested(const QUrl &suggestedFile, const QUrl &folder);
    void saveDialogClosed(bool accepted, const QString &chosenPath);
    void languageCodeChanged();
    // The note's text changed: a new note, the language, or none any more.
    void exportNoteChanged();
    // A new note, to be shown for its while (even when it reads as the last one did).
    void exportNoteShown();

private:
    void rebuild();
    void setWaitingForFileName(bool waiting);
    void showExportNote(report::ExportNote note);

    QVariantMap m_record;
    QVariant m_checksValue;
    HardwareCheckList m_checks;
    QVariantList m_items;
    CheckChipRows *m_chipRows;
    bool m_waitingForFileName = false;
    QString m_languageCode = QStringLiteral("en");
    report::ExportNote m_exportNote;
    FileOpener m_opener;
    // The engine that shows the page, kept while it is known: by the time the page is
    // deleted, it no longer is.
    QPointer<QQmlEngine> m_engine;
};
