// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QByteArrayView>
#include <QFileDevice>
#include <QString>

// Replaces a file with new content so that the old content is lost only once the new one
// is whole on disk. The content goes to a temporary file beside the target; every write,
// the flush and the sync to disk are checked, and the size on disk is compared with the
// content's, before the temporary file takes the target's name. Any failure removes the
// temporary file and leaves the target as it was, byte for byte.
//
// QSaveFile::commit() alone is not enough: Qt 6.4's reports success when its final flush
// failed (a full disk), and ignores a failed sync; it would then rename a short or empty
// temporary file over the target.
namespace checkedwrite {

// Gives "" when the file now holds content, otherwise the reason it was not written
// (the system's error text; the caller adds the file's name). Blocking: call it on a worker.
QString replaceFile(const QString &path, QByteArrayView content);

// Syncs what was written to an open file to the disk (fsync; _commit, i.e. FlushFileBuffers,
// on Windows). Gives false with the system's error text. Blocking.
bool syncToDisk(QFileDevice &file, QString &error);

} // namespace checkedwrite
