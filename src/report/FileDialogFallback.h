// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QObject>
#include <QQmlComponent>
#include <QUrl>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

// Where the platform offers no native file dialog, Qt Quick shows its own, as a popup
// inside the window that is neither modal nor kept open by a click outside it. The page
// reaches that popup through this to make it behave as a native dialog does.
class FileDialogFallback : public QObject {
    Q_OBJECT
    // One per engine, made and owned by it.
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The Qt Quick file dialog open in `window`, or null when none is open there (a
    // native dialog is in use, or none is shown).
    Q_INVOKABLE QObject *openIn(QObject *window) const;

    // Lays `dim` behind the dialog while it is modal, in place of its own dim (which
    // lightens a dark page). Takes effect from the next time the dialog turns modal.
    Q_INVOKABLE bool setModalDim(QObject *dialog, QQmlComponent *dim) const;

    // Whether `url` names an existing folder: the dialog's selection moving onto a
    // folder is browsing, not a chosen file name.
    Q_INVOKABLE bool isFolder(const QUrl &url) const;

    // The save dialog's texts, and those of its replace question, in the language of
    // `languageCode`: title, accept, reject, fileName, filter, replaceTitle,
    // replaceQuestion (%1 the file's name, %2 its folder), yes, no. Toolkit texts come
    // from Qt's own catalogue where it has them, ours where it does not.
    Q_INVOKABLE QVariantMap saveDialogTexts(const QString &languageCode) const;
};
