// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "HardwareCheck.h"

#include <QString>
#include <QtGlobal>

// The central store's pure rules: how a connection is shown, how a failure reads, what the
// side panel says, and how a phone is known across benches.
namespace central {

// What the store is doing, as the side panel and the console name it.
enum class Status {
    Starting,     // not tried yet
    Connected,    // the last try reached the store
    LoginRefused, // the server answered and refused the role, its password or its database
    NotReachable, // no server answered (down, unreachable, timed out, the connection lost)
    Failing,      // the server answered and refused the work (permissions, full disk, schema)
};

// The connection string as it may be shown: libpq's own parser reads it (key=value or URI)
// and it is written back as key=value without its password and sslpassword; a string that
// libpq cannot read is shown as "(unreadable connection string)", since its text may hold a
// password in any place.
QString shownConnection(const QString &connection);

// message with every password given in the connection string replaced by "***" (libpq's
// messages never quote one, but a message is shown nowhere before it went through here). When
// libpq cannot read the connection string it cannot say which part is the password, and its
// reason quotes the string (or a part of it, or all of a URI): every double-quoted part of the
// message is then "***" instead, e.g.
//   invalid percent-encoded token: "s3cr%t"   ->   invalid percent-encoded token: "***"
QString withoutSecrets(const QString &message, const QString &connection);

// Why libpq cannot read the connection string, as a line may show it:
// "connection string not readable: " and libpq's reason through withoutSecrets; empty when
// libpq reads it.
QString connectionProblem(const QString &connection);

// Whether the server refused a run for what the run itself holds, by the statement's SQLSTATE:
// class 22 (data exception: a value out of range, a text the column cannot take), 23 (integrity
// constraint) or 54 (program limit exceeded: an index row too large). Such a run fails the same
// way however often it is sent; anything else (connection, login, permissions, class 53 for a
// full disk) is the store's state and passes.
bool refusedForItsData(const QString &sqlState);

// libpq's message for a failed connection, e.g.
//   "connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  password authentication
//    failed for user \"bench\""
// as LoginRefused (the server said no to the role, its password or its database) or
// NotReachable (anything else: no server answered, or the answer never came).
Status connectFailure(const QString &message, bool passwordNeeded);

// libpq's multi-line message made one line: lines joined with "; ", blanks squeezed.
QString oneLine(const QString &message);

// The console line for a change to status: "Central store connected: <connection>",
// "Central store login refused: <detail>", "Central store not reachable: <detail>",
// "Central store failing: <detail>". Starting has none (empty).
QString statusConsoleLine(Status status, const QString &detail);

// The side panel's short line, in English or Spanish (languageCode "es"): "Central: connected",
// "Central: 3 waiting to be sent", "Central: login refused", "Central: not reachable", ...
// Connected with completions waiting reads as the waiting count. Runs the server refused and
// that are kept apart are counted after it ("Central: connected, 1 refused"); a queue file the
// bench cannot open comes before the store's state ("Central: queue file not usable, 3 waiting").
QString statusPanelLine(Status status, qint64 waiting, const QString &languageCode, qint64 refused = 0,
                        bool queueUsable = true);

// The side panel's button that puts the refused runs back in the queue: "Send refused runs
// again" / "Reenviar los rechazados".
QString sendRefusedAgainLabel(const QString &languageCode);

// The list page's line for a failed read of All benches: the store's state as the side panel
// says it, then the reason (already free of secrets), e.g.
//   "Central: not reachable — connection to server at \"db\" failed: timeout expired"
QString readProblemLine(Status status, const QString &detail, const QString &languageCode);

// The list page while All benches is read: "Reading all benches…" / "Leyendo todos los bancos…".
QString readingLabel(const QString &languageCode);

// The list page's switch: "This bench" / "All benches" ("Este banco" / "Todos los bancos").
QString viewLabel(bool allBenches, const QString &languageCode);

// How a phone is known across benches: its IMEI, else its serial number.
QString phoneKey(const QString &imei, const QString &serial);

// The results as sent: NUL characters (which PostgreSQL's text and jsonb cannot hold)
// become U+FFFD in names and values alike; everything else is kept as it is.
HardwareCheckList storableResults(const HardwareCheckList &results);
QString storableText(QString text);

} // namespace central
