// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
import QtQuick

// A short note at the bottom of a page, as Material's snackbar: it takes no input from the
// page around it, shows for `timeout` milliseconds (longer while the pointer rests on it),
// and goes away by itself, or at once by its close button. The owner says what it reads and
// when it is shown anew; `timedOut` and `closed` ask the owner to put it away.
Rectangle {
    id: snackbar

    // Empty: nothing to show.
    property string text
    // A Material icon before the text, and its colour on the note's background.
    property string icon
    property color iconColor: textColor
    property int timeout: 6000
    // The note's time is running (it stops while the pointer rests on it).
    readonly property alias timing: timer.running

    signal timedOut()
    signal closed()

    // Shows the note for its whole time again, whatever it showed before.
    function show() {
        timer.restart()
    }

    // The inverse of the page: dark on the light theme, light on the dark one.
    readonly property color lightBackground: "#323232"
    readonly property color darkBackground: "#e0e0e0"
    readonly property color lightText: "#ffffff"
    readonly property color darkText: "#de000000"
    readonly property color textColor: Theme.blend(lightText, darkText)

    width: Math.min(parent ? parent.width - 32 : 600, 720)
    implicitHeight: Math.max(48, noteText.implicitHeight + 24)
    height: implicitHeight
    radius: 4
    color: Theme.blend(lightBackground, darkBackground)
    visible: opacity > 0
    opacity: text.length > 0 ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 150 } }

    Accessible.role: Accessible.AlertMessage
    Accessible.name: text

    Timer {
        id: timer
        interval: snackbar.timeout
        running: false
        onTriggered: snackbar.timedOut()
    }

    HoverHandler {
        id: hover
        onHoveredChanged: {
            if (hovered)
                timer.stop()
            else if (snackbar.text.length > 0)
                timer.restart()
        }
    }

    // Clicks on the note stop here, never reaching the page below.
    MouseArea {
        anchors.fill: parent
    }

    MaterialIcon {
        id: noteIcon
        objectName: "snackbarIcon"
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        visible: name.length > 0
        name: snackbar.icon
        size: 20
        color: snackbar.iconColor
    }

    Text {
        id: noteText
        objectName: "snackbarText"
        anchors.left: noteIcon.visible ? noteIcon.right : parent.left
        anchors.leftMargin: noteIcon.visible ? 12 : 16
        anchors.right: closeButton.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        // File names and folders come from outside: shown as they are, broken anywhere
        // when a path has no place to break.
        text: snackbar.text
        textFormat: Text.PlainText
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        font.family: Theme.fontFamily
        font.pixelSize: 14
        color: snackbar.textColor
    }

    MouseArea {
        id: closeButton
        objectName: "snackbarClose"
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: snackbar.closed()

        MaterialIcon {
            anchors.centerIn: parent
            name: "close"
            size: 18
            color: snackbar.textColor
            opacity: closeButton.containsMouse || closeButton.pressed ? 1 : 0.7
        }
    }
}
