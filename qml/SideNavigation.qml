// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Bench

// The home page's permanent left panel: the bench's header and the entry that opens the
// list of tested devices.
Rectangle {
    id: navigation

    // True while the pointer is over the navigation entry.
    property bool isHovered: false
    // The entry was clicked; the page opens the device list.
    signal deviceListRequested()

    // The toolkit's default headline and body styles for the theme's brightness, blended
    // with the rest of the theme while it switches.
    readonly property color defaultTextColour: Theme.blend(Qt.rgba(0, 0, 0, 0xdd / 255), Qt.rgba(1, 1, 1, 1))

    color: Theme.secondary

    // The central store's state in one short line, at the foot of the panel; only when a
    // central store is configured. Above it, while runs the store refused are kept apart, the
    // button that sends them again.
    Column {
        objectName: "centralFoot"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
        spacing: 4
        visible: Central.configured

        Button {
            id: sendRefusedAgain
            objectName: "sendRefusedAgainButton"
            width: parent.width
            visible: Central.refused > 0
            text: Central.sendRefusedAgainLabel(AppState.languageCode)
            Accessible.name: text
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.capitalization: Font.MixedCase
            contentItem: Text {
                text: sendRefusedAgain.text
                textFormat: Text.PlainText
                font: sendRefusedAgain.font
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: Theme.onPrimary
            }
            background: Rectangle {
                implicitHeight: 36
                radius: 4
                color: sendRefusedAgain.down ? Qt.darker(Theme.primary, 1.2) : Theme.primary
                border.width: sendRefusedAgain.visualFocus ? 2 : 0
                border.color: navigation.defaultTextColour
            }
            onClicked: Central.sendRefusedAgain()
        }

        Text {
            objectName: "centralStatus"
            width: parent.width
            text: Central.panelLine(Central.status, Central.waiting, AppState.languageCode, Central.refused,
                                    Central.queueUsable)
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: Theme.fontFamily
            font.pixelSize: 12
            color: navigation.defaultTextColour
        }
    }

    Column {
        anchors.fill: parent

        Rectangle {
            id: header
            width: parent.width
            height: headerContent.implicitHeight + 16
            color: Theme.primary

            Column {
                id: headerContent
                anchors.centerIn: parent

                MaterialIcon {
                    objectName: "headerIcon"
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "person"
                    size: 50
                    color: Theme.onPrimary
                    padding: 20
                }
                Text {
                    objectName: "headerLabel"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Kestro"
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: 24
                    color: navigation.defaultTextColour
                }
            }
        }

        Item {
            width: parent.width
            height: navItem.height + 28

            // A real button: Tab reaches it, Enter or Space presses it, a screen reader names it.
            AbstractButton {
                id: navItem
                objectName: "navItem"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.max(entryIcon.width, entryLabel.implicitWidth) + 16
                height: entryIcon.height + 6 + entryLabel.implicitHeight + 16
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.name: AppState.completed
                onHoveredChanged: navigation.isHovered = hovered
                onClicked: navigation.deviceListRequested()

                HoverHandler { cursorShape: Qt.PointingHandCursor }

                // Where the keyboard is: a ring around the entry.
                Rectangle {
                    objectName: "navFocusRing"
                    anchors.fill: parent
                    radius: 8
                    color: "transparent"
                    border.width: 2
                    border.color: Theme.primary
                    visible: navItem.visualFocus
                }

                Column {
                    anchors.centerIn: parent
                    spacing: 6

                    MaterialIcon {
                        id: entryIcon
                        objectName: "navIcon"
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "check_circle"
                        size: 30
                        color: Theme.primary
                        // The glow switches at once, without a transition.
                        layer.enabled: navigation.isHovered
                        layer.effect: DropShadow {
                            color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.8)
                            radius: 10
                            samples: 21
                            horizontalOffset: 0
                            verticalOffset: 0
                        }
                    }
                    Text {
                        id: entryLabel
                        objectName: "navLabel"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: AppState.completed
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: 16
                        color: navigation.defaultTextColour
                    }
                }
            }
        }
    }
}
