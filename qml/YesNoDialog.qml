// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
import QtQuick
import QtQuick.Controls

// A modal yes/no question over the window: "Yes" accepts, "No" rejects. The title
// stands on the dialog's own surface, so no band of another colour stops short of its
// rounded edges, and the page behind is dimmed in both themes.
Dialog {
    id: dialog

    // The question, shown as plain text.
    property string question
    // The answers' texts, for a question asked in another language.
    property string yesText: "Yes"
    property string noText: "No"

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    background: Rectangle { color: Theme.surface; radius: 8 }
    header: Label {
        objectName: "dialogTitle"
        text: dialog.title
        textFormat: Text.PlainText
        padding: 24
        bottomPadding: 0
        font.bold: true
        font.pixelSize: 16
        color: Theme.onSurface
        background: Rectangle { color: Theme.surface; radius: 8 }
    }
    Overlay.modal: DialogScrim {}

    Label {
        objectName: "questionText"
        text: dialog.question
        textFormat: Text.PlainText
        color: Theme.onSurface
    }

    footer: Row {
        layoutDirection: Qt.RightToLeft
        padding: 8
        spacing: 8
        // Laid out right to left: "No" then "Yes" as read.
        Button {
            objectName: "yesButton"
            flat: true
            text: dialog.yesText
            font.capitalization: Font.MixedCase
            onClicked: dialog.accept()
        }
        Button {
            objectName: "noButton"
            flat: true
            text: dialog.noText
            font.capitalization: Font.MixedCase
            onClicked: dialog.reject()
        }
    }
}
