// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Qt5Compat.GraphicalEffects
import Bench

// Every stored phone as a row: search by manufacturer and model, delete after a
// confirmation, open a phone's report. Above the table, four summary cards.
Page {
    id: page

    readonly property alias listState: listState
    // A row's cells: inset from the row's edges, and the room its thumbnail and the gap
    // after it take before the first text; the column headings follow the same figures.
    readonly property real rowInset: 10
    readonly property real thumbnailRoom: 62
    readonly property alias confirmDeletion: confirmDeletion
    // With a central store configured, the page shows either this bench's records or every
    // phone the central store knows ("All benches").
    property bool allBenches: false
    readonly property alias centralState: centralState

    DeviceListPageState {
        id: listState
        onDetailsReady: (record, checks) => {
            if (page.StackView.view)
                page.StackView.view.push(Qt.resolvedUrl("DeviceDetails.qml"),
                                         { record: record, hardwareChecks: checks })
        }
    }

    CentralListState {
        id: centralState
        onDetailsReady: (record, checks) => {
            if (page.StackView.view)
                page.StackView.view.push(Qt.resolvedUrl("DeviceDetails.qml"),
                                         { record: record, hardwareChecks: checks })
        }
    }

    onAllBenchesChanged: if (allBenches) centralState.refresh(searchField.text)

    background: Rectangle { color: Theme.background }

    header: ToolBar {
        objectName: "appBar"
        height: 56
        background: Rectangle { color: Theme.primary }

        ToolButton {
            id: backButton
            objectName: "backButton"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            contentItem: MaterialIcon { name: "arrow_back"; color: "white" }
            onClicked: page.StackView.view.pop()
            hoverEnabled: true
            Accessible.name: AppState.back
            ToolTip.text: AppState.back
            ToolTip.visible: hovered
            ToolTip.delay: 500
            FocusRing { control: backButton; border.color: Theme.onPrimary }
        }

        Text {
            objectName: "title"
            anchors.left: backButton.right
            anchors.leftMargin: 12
            anchors.right: searchField.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: AppState.listOfAllDevices
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: Theme.largeTitleSize
            color: Theme.onPrimary
        }

        TextField {
            id: searchField
            objectName: "searchField"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 200
            height: 40
            topPadding: 0
            bottomPadding: 0
            leftPadding: 12
            rightPadding: 36
            verticalAlignment: TextInput.AlignVCenter
            placeholderText: "Search Phone"
            Accessible.name: AppState.searchPhones
            color: Theme.onSurface
            font.family: Theme.fontFamily
            background: Rectangle {
                objectName: "searchBackground"
                color: Theme.surface
                radius: 8
                border.width: searchField.activeFocus ? 2 : 1
                border.color: searchField.activeFocus ? Theme.primary : Theme.divider
            }
            onTextChanged: {
                listState.filterSearchResults(text)
                centralState.filterSearchResults(text)
            }

            MaterialIcon {
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
                color: Theme.onSurface
            }
        }
    }

    Column {
        id: body
        anchors.fill: parent
        anchors.margins: 16

        // "This bench" / "All benches", only with a central store configured.
        Row {
            id: viewSwitch
            objectName: "viewSwitch"
            visible: Central.configured
            height: visible ? 44 : 0
            spacing: 8

            TabBar {
                id: viewTabs
                anchors.verticalCenter: parent.verticalCenter
                currentIndex: page.allBenches ? 1 : 0
                Material.background: Theme.background
                Material.accent: Theme.primary
                Material.foreground: Theme.onBackground

                Repeater {
                    model: [false, true]
                    TabButton {
                        objectName: modelData ? "allBenchesButton" : "thisBenchButton"
                        required property bool modelData
                        width: implicitWidth
                        text: Central.viewLabel(modelData, AppState.languageCode)
                        font.capitalization: Font.MixedCase
                        font.family: Theme.fontFamily
                        onClicked: page.allBenches = modelData
                    }
                }
            }
            BusyIndicator {
                objectName: "centralLoading"
                anchors.verticalCenter: parent.verticalCenter
                width: 32
                height: 32
                visible: page.allBenches && centralState.loading
                running: visible
                Material.accent: Theme.primary
            }
            Text {
                objectName: "centralReading"
                anchors.verticalCenter: parent.verticalCenter
                visible: page.allBenches && centralState.loading
                text: Central.readingLabel(AppState.languageCode)
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 14
                color: Theme.onBackground
            }
            // What went wrong with the last read: the store's state, and libpq's or the
            // server's own words (free of secrets).
            Text {
                objectName: "centralProblem"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, body.width - viewTabs.width - 3 * viewSwitch.spacing
                                   - (centralState.loading ? 32 + viewSwitch.spacing : 0))
                visible: page.allBenches && !centralState.loading && centralState.readFailed
                text: Central.readProblemLine(centralState.readStatus, centralState.problemDetail,
                                              AppState.languageCode)
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 2
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: 14
                color: Theme.onBackground
            }
        }

        Row {
            id: cards
            objectName: "summaryCards"
            width: parent.width

            CardF { width: cards.width / 4; title: AppState.allItems; colorName: "red"; value: "4" }
            CardF { width: cards.width / 4; title: AppState.outOfStock; colorName: "yellow"; value: "4" }
            CardF { width: cards.width / 4; title: AppState.stockLimited; colorName: "blue"; value: "4" }
            CardF { width: cards.width / 4; title: AppState.otherStocks; colorName: "green"; value: "4" }
        }

        Item { width: 1; height: 20 }

        Rectangle {
            id: headerBar
            objectName: "headerBar"
            width: parent.width
            height: 48
            radius: 8
            color: Theme.surface

            LightShadow {}

            // Laid out as a row's cells are (same insets, thumbnail room and shares), so
            // each heading starts where its column's texts start.
            Row {
                id: headerRow
                anchors.fill: parent
                anchors.leftMargin: page.rowInset + page.thumbnailRoom
                anchors.rightMargin: page.rowInset
                readonly property real share: (headerBar.width - 2 * page.rowInset - page.thumbnailRoom) / 8

                Repeater {
                    model: [{ text: "Phone", shares: 3 }, { text: "Date", shares: 2 },
                            { text: page.allBenches ? "Bench" : "Grade", shares: 1 },
                            { text: "Action", shares: 2 }]
                    Text {
                        objectName: "columnHeading"
                        required property var modelData
                        width: headerRow.share * modelData.shares
                        height: headerRow.height
                        verticalAlignment: Text.AlignVCenter
                        text: modelData.text
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: 15
                        font.weight: Font.Bold
                        color: Theme.mediumTitleColor
                    }
                }
            }
        }

        Item { width: 1; height: 12 }

        ListView {
            id: table
            objectName: "deviceTable"
            width: parent.width
            height: body.height - y
            clip: true
            // Each row card sits 2 inside its slot (room for its shadow), so the cards
            // themselves stand 8 apart.
            spacing: 4
            model: page.allBenches ? centralState.phones : listState.filteredRecords
            boundsBehavior: Flickable.StopAtBounds
            Accessible.role: Accessible.List
            Accessible.name: AppState.testedPhones
            ScrollBar.vertical: ScrollBar {}

            delegate: Item {
                id: row
                objectName: "deviceRow"

                required property string label
                required property string date
                required property var recordId
                required property var record
                required property int index

                width: ListView.view.width
                height: 66
                // A row is read as its phone and date; its buttons are the controls Tab stops on.
                Accessible.role: Accessible.ListItem
                Accessible.name: label
                Accessible.description: date

                // Tab onto a row's button out of view brings the row into view.
                function showWhenFocused(focused) {
                    if (focused)
                        table.positionViewAtIndex(index, ListView.Contain)
                }

                Rectangle {
                    objectName: "rowCard"
                    anchors.fill: parent
                    anchors.margins: 2
                    radius: 8
                    color: Theme.dark ? Theme.surface : "white"

                    LightShadow {}
                }

                Row {
                    id: cells
                    anchors.fill: parent
                    anchors.leftMargin: page.rowInset
                    anchors.rightMargin: page.rowInset
                    readonly property real share: (width - page.thumbnailRoom) / 8

                    Image {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 50
                        height: 50
                        source: "qrc:/assets/device2.jpg"
                        sourceSize.width: 100
                        sourceSize.height: 100
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                        // The software renderer cannot mask: there the corners stay square.
                        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
                        layer.effect: OpacityMask {
                            maskSource: Rectangle { width: 50; height: 50; radius: 8 }
                        }
                    }
                    Item { width: 12; height: 1 }
                    Text {
                        objectName: "labelCell"
                        width: cells.share * 3
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.label
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        color: Theme.onSurface
                    }
                    Text {
                        objectName: "dateCell"
                        width: cells.share * 2
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.date
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        color: Theme.onSurface
                    }
                    Text {
                        objectName: "gradeCell"
                        width: cells.share
                        anchors.verticalCenter: parent.verticalCenter
                        text: page.allBenches ? row.record.bench : "A"
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        color: Theme.onSurface
                    }
                    Row {
                        width: cells.share * 2
                        anchors.verticalCenter: parent.verticalCenter

                        Button {
                            objectName: "viewDetailsButton"
                            anchors.verticalCenter: parent.verticalCenter
                            flat: true
                            text: "View Details"
                            font.capitalization: Font.MixedCase
                            Material.foreground: Theme.primary
                            Accessible.name: AppState.viewDetails
                            Accessible.description: row.label
                            onActiveFocusChanged: row.showWhenFocused(activeFocus)
                            onClicked: page.allBenches ? centralState.viewDetails(row.record)
                                                       : listState.viewDetails(row.record)
                        }
                        Item { width: 30; height: 1 }
                        ToolButton {
                            id: deleteButton
                            objectName: "deleteButton"
                            anchors.verticalCenter: parent.verticalCenter
                            // The central store keeps every run: nothing is deleted there.
                            visible: !page.allBenches
                            contentItem: MaterialIcon { name: "delete"; color: Theme.onSurface }
                            onClicked: confirmDeletion.ask(row.recordId)
                            onActiveFocusChanged: row.showWhenFocused(activeFocus)
                            hoverEnabled: true
                            Accessible.name: AppState.deleteRecord
                            Accessible.description: row.label
                            ToolTip.text: AppState.deleteRecord
                            ToolTip.visible: hovered
                            ToolTip.delay: 500
                            FocusRing { control: deleteButton }
                        }
                    }
                }
            }
        }
    }

    // A light shadow under a rounded card; drawn behind its parent.
    component LightShadow: RectangularGlow {
        anchors.fill: parent
        anchors.topMargin: 1
        anchors.bottomMargin: -1
        z: -1
        glowRadius: 3
        spread: 0.0
        cornerRadius: 8 + glowRadius
        color: "#26000000"
    }

    YesNoDialog {
        id: confirmDeletion
        objectName: "confirmDeletion"

        property var recordId

        function ask(id) {
            recordId = id
            open()
        }

        title: "Confirm Deletion"
        question: "Are you sure you want to delete this item?"
        // A click outside (or Escape) closes it as a no.
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

        onAccepted: listState.deleteRecord(recordId)
    }
}
