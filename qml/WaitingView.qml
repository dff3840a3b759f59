// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
import QtQuick
import Bench

// Shown while no phone is connected: three arcs turning on a circle and the waiting message;
// while adb cannot be started, a warning sign stands in place of the arcs (nothing is being
// waited for until adb runs) and below the message, in the theme's error colour, what the
// operator has to do about it.
Column {
    id: view
    spacing: 20

    // adb could not be started (the home page's state says so).
    property bool adbMissing: false
    // The widest the lines may be before they wrap.
    property real textWidth: 600

    Item {
        id: spinner
        objectName: "spinner"
        width: 60
        height: 60
        anchors.horizontalCenter: parent.horizontalCenter
        visible: !view.adbMissing

        Canvas {
            id: arcs
            anchors.fill: parent
            readonly property color arcColour: Theme.primary
            onArcColourChanged: requestPaint()

            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                const lineWidth = 5
                const radius = (Math.min(width, height) - lineWidth) / 2
                ctx.lineWidth = lineWidth
                ctx.lineCap = "round"
                ctx.strokeStyle = arcColour
                // Three arcs of 60 degrees with 60 degrees between them.
                for (let i = 0; i < 3; ++i) {
                    const start = i * 2 * Math.PI / 3
                    ctx.beginPath()
                    ctx.arc(width / 2, height / 2, radius, start, start + Math.PI / 3, false)
                    ctx.stroke()
                }
            }
        }

        // Turns in steps, 15 a second, not at the display's rate: every frame redraws the
        // whole window, and with software rendering (a remote desktop, a virtual machine)
        // full-rate frames take most of a core. Steps of 24 degrees keep one turn in 1.2 s.
        Timer {
            interval: 1000 / 15
            repeat: true
            running: view.visible && spinner.visible
            onTriggered: spinner.rotation = (spinner.rotation + 24) % 360
        }
    }

    MaterialIcon {
        objectName: "adbMissingIcon"
        width: 60
        height: 60
        anchors.horizontalCenter: parent.horizontalCenter
        visible: view.adbMissing
        name: "warning"
        size: 56
        color: Theme.error
    }

    Text {
        objectName: "waitingText"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        anchors.horizontalCenter: parent.horizontalCenter
        text: AppState.waitingForDevice
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: 16
        color: Theme.onBackground
    }

    Text {
        objectName: "adbMissingText"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, view.textWidth)
        visible: view.adbMissing
        text: AppState.adbNotFound
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.family: Theme.fontFamily
        font.pixelSize: 14
        font.bold: true
        color: Theme.error
    }
}
