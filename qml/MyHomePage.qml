// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Bench

// The bottom page of the window: the navigation panel, the theme switch and language
// selector, and either the waiting view or one card per connected phone.
Page {
    id: page

    readonly property alias homeState: homeState
    // W: the width of the page body.
    readonly property real bodyWidth: width
    readonly property int columns: homeState.columnsForWidth(bodyWidth)

    // Tracking starts when the window says so; the page alone runs no adb.
    HomePageState {
        id: homeState
    }

    background: Rectangle { color: Theme.background }

    header: ToolBar {
        objectName: "appBar"
        // This page's app bar takes the theme's background colour, not the app-bar default.
        background: Rectangle { color: Theme.background }

        Row {
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6

            ToolButton {
                id: themeButton
                objectName: "themeButton"
                anchors.verticalCenter: parent.verticalCenter
                contentItem: MaterialIcon {
                    name: "brightness_6"
                    color: Theme.appBarIcon
                }
                onClicked: AppState.toggleTheme()
                // An icon alone: its name for a pointer that rests on it and for a screen reader.
                hoverEnabled: true
                Accessible.name: AppState.switchTheme
                ToolTip.text: AppState.switchTheme
                ToolTip.visible: hovered
                ToolTip.delay: 500
                FocusRing { control: themeButton }
            }
            LanguageDropdown {
                objectName: "languageDropdown"
                anchors.verticalCenter: parent.verticalCenter
                onLocaleChange: (languageCode, countryCode) => AppState.setLocale(languageCode, countryCode)
            }
        }
    }

    Row {
        anchors.fill: parent

        SideNavigation {
            objectName: "sideNavigation"
            width: 0.15 * page.bodyWidth
            height: parent.height
            onDeviceListRequested: page.StackView.view.push(Qt.resolvedUrl("DeviceListPage.qml"))
        }

        Rectangle {
            width: parent.width - 0.15 * page.bodyWidth
            height: parent.height
            color: Theme.background

            WaitingView {
                objectName: "waitingView"
                anchors.centerIn: parent
                visible: !homeState.hasDevices
                adbMissing: homeState.adbMissing
                textWidth: Math.min(560, parent.width - 80)
            }

            Flickable {
                id: scroller
                objectName: "deviceGridView"
                anchors.fill: parent
                visible: homeState.hasDevices
                contentWidth: width
                contentHeight: Math.max(height, gridColumn.implicitHeight + 40)
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                // In a window too low for the box the page scrolls, and says so. Otherwise
                // there is no bar at all: one shown "as needed" flashes whenever the page
                // comes back into view (after the list page), with nothing to scroll.
                ScrollBar.vertical: ScrollBar {
                    objectName: "pageScrollBar"
                    policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                }

                Column {
                    id: gridColumn
                    anchors.centerIn: parent
                    spacing: 15

                    Row {
                        width: 0.75 * page.bodyWidth
                        spacing: 6

                        Text {
                            objectName: "heading"
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            anchors.verticalCenter: parent.verticalCenter
                            text: AppState.connectedDevices
                            textFormat: Text.PlainText
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.largeTitleSize
                            color: Theme.largeTitleColor
                        }
                        MaterialIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "smartphone"
                            color: Theme.primary
                        }
                    }

                    Item {
                        id: boxFrame
                        width: 0.75 * page.bodyWidth
                        height: 550

                        // Soft shadow: spread 3 on every side, offset 3 downwards, blur 7.
                        RectangularGlow {
                            anchors.fill: box
                            anchors.leftMargin: -3
                            anchors.rightMargin: -3
                            anchors.topMargin: 0
                            anchors.bottomMargin: -6
                            glowRadius: 7
                            spread: 0
                            cornerRadius: box.radius + 3 + glowRadius
                            color: Qt.rgba(Theme.shadow.r, Theme.shadow.g, Theme.shadow.b, 0.5)
                        }

                        Rectangle {
                            id: box
                            anchors.fill: parent
                            radius: 12
                            color: Theme.surface
                            clip: true

                            GridView {
                                id: grid
                                objectName: "deviceGrid"
                                // The 16 of column spacing after the last column falls outside the box.
                                width: parent.width + 16
                                height: parent.height
                                model: homeState.devices
                                Accessible.role: Accessible.List
                                Accessible.name: AppState.phoneCards
                                cellWidth: width / page.columns
                                cellHeight: (cellWidth - 16) / 0.65 + 20
                                boundsBehavior: Flickable.StopAtBounds
                                // The grid reaches 16 past the clipping box, and a bar inside
                                // the box would cover the cards' edges: it stands just right of
                                // the box, shown while there is more to see.
                                ScrollBar.vertical: ScrollBar {
                                    objectName: "gridScrollBar"
                                    parent: boxFrame
                                    x: boxFrame.width + 6
                                    height: boxFrame.height
                                    policy: grid.contentHeight > grid.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                                }

                                delegate: Item {
                                    id: cell
                                    required property DeviceCardState cardState
                                    required property int index
                                    width: grid.cellWidth
                                    height: grid.cellHeight

                                    DeviceCard {
                                        objectName: "deviceCard"
                                        width: parent.width - 16
                                        height: parent.height - 20
                                        cardState: cell.cardState
                                        // Tab onto a card out of view brings it into view.
                                        onActiveFocusChanged: if (activeFocus) grid.positionViewAtIndex(cell.index, GridView.Contain)
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
