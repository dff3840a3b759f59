// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>

// What the report page tells the operator once "Download Report" has run its course: the
// file written (name and folder), or that it was written but no program could open it, or
// that it could not be written. A short note on the page, never a dialog; the console has
// the same news.
namespace report {

struct ExportNote {
    enum class Outcome { None, Saved, SavedNotOpened, NotSaved };

    Outcome outcome = Outcome::None;
    QString fileName; // as written
    QString folder;   // with the platform's separators
    QString reason;   // why it was not written, as the console has it
};

// The note in the language of `languageCode` ("es" Spanish, anything else English); empty
// for no note. The names and the reason are put in as they are, in one pass, so a name
// holding "%1" stays as it is.
QString exportNoteText(const ExportNote &note, const QString &languageCode);

// How the page draws it: "saved", "notOpened", "notSaved"; empty for no note.
QString exportNoteKind(ExportNote::Outcome outcome);

} // namespace report
