import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import Bench

// The diagnostic report of one stored phone, with its PDF export. The page keeps the
// light theme as its own defaults; every colour it sets comes from the app-wide theme.
Page {
    id: page

    // A stored record: id, manufacturer, model, iemi, sno, createdAt.
    property var record: ({})
    // The phone's hardware checks, in results-file order.
    property var hardwareChecks: []
    readonly property alias report: report
    readonly property alias saveDialog: saveDialog

    Material.theme: Material.Light

    // The "on" colours read straight from the two themes: a QML property named
    // on<Upper>... is taken for a signal handler when read from another file.
    readonly property color onPrimaryColor: Theme.blend(AppThemes.lightMode.onPrimary, AppThemes.darkMode.onPrimary)
    readonly property color onSurfaceColor: Theme.blend(AppThemes.lightMode.onSurface, AppThemes.darkMode.onSurface)
    readonly property color onBackgroundColor: Theme.blend(AppThemes.lightMode.onBackground,
                                                           AppThemes.darkMode.onBackground)

    DeviceReport {
        id: report
        record: page.record
        hardwareChecks: page.hardwareChecks
    }

    background: Rectangle { color: Theme.background }

    header: ToolBar {
        objectName: "appBar"
        // The replaced background brings no height of its own.
        implicitHeight: 56
        background: Rectangle { color: Theme.primary }

        ToolButton {
            objectName: "backButton"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            contentItem: MaterialIcon {
                name: "arrow_back"
                color: "#FFFFFFFF"
            }
            onClicked: page.StackView.view.pop()
        }

        Label {
            objectName: "appBarTitle"
            anchors.centerIn: parent
            text: "Diagnostic Report"
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 20
            color: page.onPrimaryColor
        }
    }

    Flickable {
        id: scroller
        objectName: "reportScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            x: 16
            y: 16
            width: scroller.width - 32
            spacing: 0

            Repeater {
                model: report.items

                delegate: Loader {
                    required property var modelData
                    Layout.fillWidth: modelData.kind !== "button"
                    Layout.alignment: modelData.kind === "button" ? Qt.AlignHCenter : Qt.AlignLeft
                    sourceComponent: {
                        switch (modelData.kind) {
                        case "title": return titleItem
                        case "heading": return headingItem
                        case "line": return lineItem
                        case "chips": return chipsItem
                        case "button": return buttonItem
                        }
                        return null
                    }
                    // What the loaded item shows; it reads this as parent.entry.
                    property var entry: modelData
                }
            }
        }
    }

    Component {
        id: titleItem
        Text {
            objectName: "reportTitle"
            readonly property var entry: parent ? parent.entry : ({})
            text: entry.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font.family: Theme.fontFamily
            font.pixelSize: Theme.largeTitleSize
            color: page.onBackgroundColor
        }
    }

    Component {
        id: headingItem
        Text {
            objectName: "heading"
            readonly property var entry: parent ? parent.entry : ({})
            // A wide gap before each heading, a narrow one after it.
            topPadding: 24
            bottomPadding: 8
            text: entry.text
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.mediumTitleSize
            font.bold: true
            color: page.onBackgroundColor
        }
    }

    Component {
        id: lineItem
        RowLayout {
            objectName: "reportLine"
            readonly property var entry: parent ? parent.entry : ({})
            property alias text: lineText.text
            spacing: 16
            height: 56

            MaterialIcon {
                objectName: "lineIcon"
                Layout.preferredWidth: 32
                Layout.preferredHeight: 56
                name: entry.icon
                size: entry.iconSize > 0 ? entry.iconSize : 24
                color: Theme.secondary
            }
            Text {
                id: lineText
                Layout.fillWidth: true
                text: entry.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.mediumBodySize
                color: page.onSurfaceColor
            }
        }
    }

    Component {
        id: chipsItem
        Flow {
            objectName: "checkChips"
            readonly property var entry: parent ? parent.entry : ({})
            spacing: 8
            Repeater {
                model: report.chips
                delegate: Rectangle {
                    required property var modelData
                    objectName: "checkChip"
                    property alias text: chipText.text
                    width: chipText.implicitWidth + 24
                    height: chipText.implicitHeight + 14
                    radius: 8
                    color: "transparent"
                    border.width: 1
                    border.color: modelData.color

                    Text {
                        id: chipText
                        anchors.centerIn: parent
                        text: modelData.text
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        font.bold: true
                        color: modelData.color
                    }
                }
            }
        }
    }

    Component {
        id: buttonItem
        Item {
            readonly property var entry: parent ? parent.entry : ({})
            implicitWidth: downloadButton.implicitWidth
            implicitHeight: downloadButton.implicitHeight + 24

            Button {
                id: downloadButton
                objectName: "downloadButton"
                anchors.bottom: parent.bottom
                leftPadding: 24
                rightPadding: 24
                background: Rectangle {
                    implicitHeight: 44
                    radius: height / 2
                    color: Theme.primary
                }
                contentItem: Row {
                    spacing: 8
                    MaterialIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: entry.icon
                        size: 18
                        color: page.onPrimaryColor
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.text
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: 16
                        color: page.onPrimaryColor
                    }
                }
                onClicked: report.downloadReport()
            }
        }
    }

    FileDialog {
        id: saveDialog
        objectName: "saveDialog"
        title: "Choose location to save"
        fileMode: FileDialog.SaveFile
        nameFilters: ["PDF (*.pdf)"]
        // The toolkit's own dialog would label its button "Open" in save mode.
        acceptLabel: "Save"
        parentWindow: page.Window.window
        modality: Qt.WindowModal
        onAccepted: report.acceptSaveDialog(selectedFile)
        onRejected: report.rejectSaveDialog()
    }

    Connections {
        target: report
        function onSaveFileRequested(suggestedFile, folder) {
            saveDialog.currentFolder = folder
            saveDialog.selectedFile = suggestedFile
            saveDialog.open()
        }
    }
}
