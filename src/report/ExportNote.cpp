// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "ExportNote.h"

namespace report {

QString exportNoteText(const ExportNote &note, const QString &languageCode)
{
    // The code must match exactly: "ES" or "es_ES" gives English.
    const bool spanish = languageCode == QLatin1String("es");
    switch (note.outcome) {
    case ExportNote::Outcome::None:
        return QString();
    case ExportNote::Outcome::Saved:
        // The two-argument arg() fills both places at once. With chained calls, a file name
        // holding "%2" would have the folder put into it.
        return (spanish ? QStringLiteral("Informe guardado como %1 en %2") : QStringLiteral("Report saved as %1 in %2"))
                .arg(note.fileName, note.folder);
    case ExportNote::Outcome::SavedNotOpened:
        return (spanish ? QStringLiteral("Informe guardado como %1 en %2, pero ningún programa ha podido abrirlo")
                        : QStringLiteral("Report saved as %1 in %2, but no program could open it"))
                .arg(note.fileName, note.folder);
    case ExportNote::Outcome::NotSaved:
        return (spanish ? QStringLiteral("No se ha podido guardar el informe: %1")
                        : QStringLiteral("The report could not be saved: %1"))
                .arg(note.reason);
    }
    // The switch has no default, so a compiler can warn when a new outcome is not handled; this
    // return covers a value outside the enum.
    return QString();
}

// These words are keys for the page and do not change with the language. SavedNotOpened has its
// own, since the file was written even though nothing opened it.
QString exportNoteKind(ExportNote::Outcome outcome)
{
    switch (outcome) {
    case ExportNote::Outcome::None: return QString();
    case ExportNote::Outcome::Saved: return QStringLiteral("saved");
    case ExportNote::Outcome::SavedNotOpened: return QStringLiteral("notOpened");
    case ExportNote::Outcome::NotSaved: return QStringLiteral("notSaved");
    }
    return QString();
}

} // namespace report
