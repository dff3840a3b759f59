// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Bench

// One connected phone in the home page grid: its identity, hardware figures and the
// progress of its test run. The state (follower, progress, completion) lives in C++ and
// stays with the device; this view only draws it.
Item {
    id: card

    property DeviceCardState cardState: null

    readonly property var texts: cardState ? cardState.texts : ({})
    readonly property real progress: cardState ? cardState.progress : 0
    readonly property bool complete: cardState ? cardState.complete : false
    // What the phone needs before the card can count (DeviceCardState.None: nothing).
    readonly property int need: cardState ? cardState.need : DeviceCardState.None
    readonly property string needText: cardState
        ? AppState.cardNeed(cardState.need, cardState.needDetail, AppState.languageCode) : ""
    // adb's own words under a failed install's or start's sentence.
    readonly property string needWords: cardState
        ? AppState.cardNeedWords(cardState.need, cardState.needDetail, AppState.languageCode) : ""
    // The completed run's checks, counted once per run: how many, and which failed.
    readonly property var runSummary: ChecksOutcome.summary(cardState ? cardState.runResults : [])

    readonly property color passColour: "#4CAF50"
    readonly property color trackColour: "#E0E0E0"
    readonly property color needColour: "#E65100"

    function shown(name) {
        const value = texts[name]
        return value === undefined ? "" : value
    }

    implicitWidth: 300
    implicitHeight: 380

    // A group a screen reader names by its phone (title and serial number) and describes by
    // what the phone needs, the run under way or the completed run's outcome; Tab stops on it.
    activeFocusOnTab: true
    Accessible.role: Accessible.Grouping
    Accessible.name: AppState.cardName(shown("title"), shown("serialNumber"), AppState.languageCode)
    Accessible.description: AppState.cardDescription(need, cardState ? cardState.needDetail : "", complete,
                                                     cardState ? cardState.progressLabel : "", runSummary,
                                                     AppState.languageCode)

    // A label and a value spread to both ends of one row.
    component InfoRow: RowLayout {
        id: infoRow
        property string label
        property string value

        spacing: 8
        Text {
            text: infoRow.label + ":"
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.smallBodySize
            color: Theme.smallBodyColor
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignRight
            text: infoRow.value
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: Theme.smallBodySize
            color: Theme.onSurface
        }
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.divider
    }

    component Caption: Text {
        Layout.alignment: Qt.AlignHCenter
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.smallBodySize
        font.bold: true
        color: Theme.onSurface
    }

    // The slight shadow: the card's shape, dimmed and dropped a little.
    Rectangle {
        x: body.x
        y: body.y + 2
        width: body.width
        height: body.height
        radius: body.radius
        color: Theme.shadow
        opacity: Theme.dark ? 0.4 : 0.15
    }

    Rectangle {
        id: body
        anchors.fill: parent
        anchors.margins: 4
        radius: 12
        color: Theme.surface
        // The keyboard's place: the card it is on has a border in the theme's primary colour.
        border.color: card.activeFocus ? Theme.primary : Theme.divider
        border.width: card.activeFocus ? 3 : 1

        Flickable {
            id: scroller
            anchors.fill: parent
            anchors.margins: 12
            clip: true
            contentWidth: width
            contentHeight: content.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            ColumnLayout {
                id: content
                width: scroller.width
                spacing: 8

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12

                    Item {
                        implicitWidth: 40
                        implicitHeight: 40

                        Rectangle {
                            anchors.fill: parent
                            radius: width / 2
                            color: Theme.primary

                            Text {
                                anchors.centerIn: parent
                                font.family: "Material Icons"
                                font.pixelSize: 24
                                text: "android"
                                color: Theme.onPrimary
                            }
                        }

                        Rectangle {
                            objectName: "badge"
                            width: 16
                            height: 16
                            radius: 8
                            x: parent.width - width + 4
                            y: -4
                            color: "#F44336"

                            Text {
                                anchors.centerIn: parent
                                text: "14"
                                font.pixelSize: 9
                                font.bold: true
                                color: "white"
                            }
                        }
                    }

                    Text {
                        objectName: "title"
                        Layout.fillWidth: true
                        text: card.shown("title")
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.mediumTitleSize
                        font.bold: true
                        color: Theme.mediumTitleColor
                    }
                }

                Divider {}

                Repeater {
                    model: [
                        { label: "Model", key: "model" },
                        { label: "Manufacturer", key: "manufacturer" },
                        { label: "Version", key: "androidVersion" },
                        { label: "Serial No.", key: "serialNumber" },
                        { label: "IMEI", key: "imeiOutput" }
                    ]
                    delegate: InfoRow {
                        required property var modelData
                        Layout.fillWidth: true
                        label: modelData.label
                        value: card.shown(modelData.key)
                    }
                }

                Divider {}

                // Three columns evenly spaced: equal free space before, between and after them.
                RowLayout {
                    objectName: "figuresRow"
                    Layout.fillWidth: true
                    spacing: 0

                    Item { Layout.fillWidth: true }
                    ColumnLayout {
                        spacing: 4
                        MdmStatus {
                            Layout.alignment: Qt.AlignHCenter
                            text: card.shown("mdmStatus")
                        }
                        Caption { text: "MDM" }
                    }
                    Item { Layout.fillWidth: true }

                    ColumnLayout {
                        spacing: 4
                        Text {
                            Layout.alignment: Qt.AlignHCenter
                            font.family: "Material Icons"
                            font.pixelSize: 24
                            text: "battery_full"
                            color: card.passColour
                        }
                        Caption {
                            objectName: "battery"
                            text: card.shown("battery")
                        }
                    }
                    Item { Layout.fillWidth: true }

                    ColumnLayout {
                        spacing: 4
                        Text {
                            objectName: "ram"
                            Layout.alignment: Qt.AlignHCenter
                            Layout.preferredHeight: 24
                            verticalAlignment: Text.AlignVCenter
                            text: card.shown("ram")
                            textFormat: Text.PlainText
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.mediumBodySize
                            font.bold: true
                            color: Theme.onSurface
                        }
                        Caption { text: "RAM" }
                    }
                    Item { Layout.fillWidth: true }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    visible: !card.complete && card.need === DeviceCardState.None
                    spacing: 4

                    ProgressBar {
                        id: bar
                        Layout.fillWidth: true
                        from: 0
                        to: 1
                        value: card.progress
                        background: Rectangle {
                            implicitHeight: 6
                            radius: 3
                            color: card.trackColour
                        }
                        contentItem: Item {
                            implicitHeight: 6
                            Rectangle {
                                width: bar.visualPosition * parent.width
                                height: parent.height
                                radius: 3
                                color: card.passColour
                            }
                        }
                    }

                    Text {
                        objectName: "progressLabel"
                        Layout.alignment: Qt.AlignHCenter
                        text: card.cardState ? card.cardState.progressLabel : "0/100"
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.smallBodySize
                        color: Theme.onSurface
                    }
                }

                RowLayout {
                    objectName: "needRow"
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    visible: card.need !== DeviceCardState.None
                    spacing: 6

                    Text {
                        Layout.alignment: Qt.AlignTop
                        font.family: "Material Icons"
                        font.pixelSize: 20
                        text: "warning"
                        color: card.needColour
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4

                        Text {
                            objectName: "needText"
                            Layout.fillWidth: true
                            text: card.needText
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.smallBodySize
                            color: Theme.onSurface
                        }
                        Text {
                            objectName: "needWords"
                            Layout.fillWidth: true
                            visible: text.length > 0
                            text: card.needWords
                            textFormat: Text.PlainText
                            // A path or a package name has no blanks to break at.
                            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                            font.family: Theme.fontFamily
                            font.pixelSize: 11
                            color: Theme.onSurface
                            opacity: 0.7
                        }
                    }
                }

                RowLayout {
                    objectName: "completeRow"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 4
                    visible: card.complete && card.need === DeviceCardState.None
                    spacing: 6

                    Text {
                        font.family: "Material Icons"
                        font.pixelSize: 20
                        text: "check_circle"
                        color: card.passColour
                    }
                    Text {
                        text: "Testing complete"
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.mediumBodySize
                        color: card.passColour
                    }
                }

                // The run's outcome at a glance: all passed, or which checks failed (as many
                // names as two lines hold, then how many more).
                Text {
                    id: outcomeText
                    objectName: "runOutcome"
                    // (The column's width, which the text's own size does not move: its own
                    // width would follow the text it decides.)
                    readonly property var outcome: ChecksOutcome.line(card.runSummary, AppState.languageCode, font,
                                                                   content.width, maximumLineCount)
                    Layout.fillWidth: true
                    visible: card.complete && card.need === DeviceCardState.None && outcome.kind !== ""
                    text: outcome.text
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.smallBodySize
                    font.bold: true
                    color: outcome.color
                }
            }
        }
    }
}
