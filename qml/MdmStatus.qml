// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
import QtQuick

// The device-management indicator: an open padlock, green only when the phone's
// mdm_status text is exactly "true", red for any other text.
Item {
    id: indicator

    property string text

    implicitWidth: icon.implicitWidth
    implicitHeight: icon.implicitHeight

    Text {
        id: icon
        anchors.centerIn: parent
        font.family: "Material Icons"
        font.pixelSize: 24
        text: "lock_open"
        color: indicator.text === "true" ? "#4CAF50" : "#F44336"
    }
}
