// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "FileDialogFallback.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>

QObject *FileDialogFallback::openIn(QObject *window) const
{
    if (!window)
        return nullptr;
    // While open, Qt Quick's dialog is a direct child of the window it shows in.
    const auto children = window->findChildren<QObject *>(Qt::FindDirectChildrenOnly);
    for (QObject *child : children) {
        if (child->inherits("QQuickFileDialogImpl") && child->property("visible").toBool()) {
            QQmlEngine::setObjectOwnership(child, QQmlEngine::CppOwnership);
            return child;
        }
    }
    return nullptr;
}

bool FileDialogFallback::setModalDim(QObject *dialog, QQmlComponent *dim) const
{
    if (!dialog || !dim)
        return false;
    // The dialog's own file sets its attached Overlay.modal; its context knows the
    // "Overlay" type, so the attached property is reached by name there.
    QQmlProperty modalDim(dialog, QStringLiteral("Overlay.modal"), qmlContext(dialog));
    return modalDim.isValid() && modalDim.write(QVariant::fromValue(dim));
}

bool FileDialogFallback::isFolder(const QUrl &url) const
{
    return url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir();
}

namespace {

// A toolkit text as Qt's catalogue in force gives it, without its mnemonic and colon;
// `ours` where the catalogue has no translation (it gives the source back).
QString toolkitText(const char *context, const char *source, const QString &ours)
{
    QString text = QCoreApplication::translate(context, source);
    if (text == QLatin1String(source))
        return ours;
    text.remove(QLatin1Char('&'));
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

} // namespace

QVariantMap FileDialogFallback::saveDialogTexts(const QString &languageCode) const
{
    if (languageCode != QLatin1String("es")) {
        return {
            {QStringLiteral("title"), QStringLiteral("Choose location to save")},
            {QStringLiteral("accept"), QStringLiteral("Save")},
            {QStringLiteral("reject"), QStringLiteral("Cancel")},
            {QStringLiteral("fileName"), QStringLiteral("File name")},
            {QStringLiteral("filter"), QStringLiteral("Filter")},
            {QStringLiteral("replaceTitle"), QStringLiteral("Confirm Save As")},
            {QStringLiteral("replaceQuestion"), QStringLiteral("%1 already exists in %2.\nDo you want to replace it?")},
            {QStringLiteral("yes"), QStringLiteral("Yes")},
            {QStringLiteral("no"), QStringLiteral("No")},
        };
    }
    return {
        {QStringLiteral("title"), QStringLiteral("Elija dónde guardar")},
        {QStringLiteral("accept"), toolkitText("QPlatformTheme", "Save", QStringLiteral("Guardar"))},
        {QStringLiteral("reject"), toolkitText("QPlatformTheme", "Cancel", QStringLiteral("Cancelar"))},
        {QStringLiteral("fileName"), toolkitText("QFileDialog", "File &name:", QStringLiteral("Nombre de fichero"))},
        {QStringLiteral("filter"), QStringLiteral("Filtro")},
        {QStringLiteral("replaceTitle"), QStringLiteral("Confirmar guardar como")},
        {QStringLiteral("replaceQuestion"), QStringLiteral("%1 ya existe en %2.\n¿Desea reemplazarlo?")},
        {QStringLiteral("yes"), toolkitText("QPlatformTheme", "&Yes", QStringLiteral("Sí"))},
        {QStringLiteral("no"), toolkitText("QPlatformTheme", "&No", QStringLiteral("No"))},
    };
}
