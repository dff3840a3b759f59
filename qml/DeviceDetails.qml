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
    readonly property alias replaceQuestion: replaceQuestion

    Material.theme: Material.Light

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
            color: Theme.onPrimary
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
            font.pixelSize: Theme.textSize(entry.textStyle)
            font.bold: Theme.textBold(entry.textStyle)
            color: Theme.roleColor(entry.colorRole)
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
            font.pixelSize: Theme.textSize(entry.textStyle)
            font.bold: Theme.textBold(entry.textStyle)
            color: Theme.roleColor(entry.colorRole)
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
                font.pixelSize: Theme.textSize(entry.textStyle)
                font.bold: Theme.textBold(entry.textStyle)
                color: Theme.roleColor(entry.colorRole)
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
                        color: Theme.roleColor(entry.colorRole)
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.text
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: 16
                        color: Theme.roleColor(entry.colorRole)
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
        // The question comes from replaceQuestion, about the file the export really
        // writes (the report folder and the chosen base name), not the one browsed to.
        options: FileDialog.DontConfirmOverwrite
        parentWindow: page.Window.window
        modality: Qt.WindowModal
        onAccepted: {
            if (report.replacesFile(selectedFile))
                replaceQuestion.ask(selectedFile)
            else
                report.acceptSaveDialog(selectedFile)
        }
        onRejected: report.rejectSaveDialog()
    }

    function openSaveDialog() {
        saveDialog.open()
        const fallback = FileDialogFallback.openIn(page.Window.window)
        if (fallback)
            holdLikeNative(fallback)
    }

    // Qt Quick's own dialog, where the platform has no native one: modal, closed only by
    // its buttons or Escape, Enter in the name field saves, and wide enough for the folder path.
    function holdLikeNative(dialog) {
        dialog.modal = true
        dialog.closePolicy = Popup.CloseOnEscape
        const window = page.Window.window
        dialog.width = Math.min(window.width - 48, 1000)
        dialog.height = Math.min(window.height - 48, 640)
        if (preparedFallback === dialog)
            return
        preparedFallback = dialog
        const field = findByName(dialog.footer, "fileNameTextField")
        // The field hands its text to the dialog on editingFinished, which follows
        // accepted: save once both have run.
        if (field)
            field.accepted.connect(() => Qt.callLater(() => { if (dialog.visible) dialog.accept() }))
    }
    // The fallback dialog already given its Enter key (it is made once, then reused).
    property var preparedFallback: null

    function localPath(url) {
        const path = decodeURIComponent(url.toString().replace(/^file:\/\//, ""))
        // "/C:/..." on Windows.
        return /^\/[A-Za-z]:/.test(path) ? path.substring(1) : path
    }

    function findByName(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findByName(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    // Asked before the chosen name replaces a file in the report folder; "No" goes back
    // to the save dialog, as a native dialog does.
    YesNoDialog {
        id: replaceQuestion
        objectName: "replaceQuestion"

        property url chosenFile
        // The folder the export writes to, where the file exists.
        property url folder

        function ask(file) {
            chosenFile = file
            open()
        }

        closePolicy: Popup.CloseOnEscape
        title: "Confirm Save As"
        question: page.localPath(chosenFile).replace(/^.*[\\/]/, "") + " already exists in "
                  + page.localPath(folder) + ".\nDo you want to replace it?"

        onAccepted: report.acceptSaveDialog(chosenFile)
        onRejected: {
            saveDialog.currentFolder = chosenFile.toString().replace(/\/[^\/]*$/, "")
            saveDialog.selectedFile = chosenFile
            page.openSaveDialog()
        }
    }

    Connections {
        target: report
        function onSaveFileRequested(suggestedFile, folder) {
            saveDialog.currentFolder = folder
            saveDialog.selectedFile = suggestedFile
            replaceQuestion.folder = folder
            page.openSaveDialog()
        }
    }
}
