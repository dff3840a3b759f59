// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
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
    readonly property alias exportNote: exportNote

    Material.theme: Material.Light

    DeviceReport {
        id: report
        record: page.record
        hardwareChecks: page.hardwareChecks
        languageCode: AppState.languageCode
        onExportNoteShown: exportNote.show()
    }

    background: Rectangle { color: Theme.background }

    header: ToolBar {
        objectName: "appBar"
        // The replaced background brings no height of its own.
        implicitHeight: 56
        background: Rectangle { color: Theme.primary }

        ToolButton {
            id: backButton
            objectName: "backButton"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            contentItem: MaterialIcon {
                name: "arrow_back"
                color: "#FFFFFFFF"
            }
            onClicked: page.StackView.view.pop()
            hoverEnabled: true
            Accessible.name: AppState.back
            ToolTip.text: AppState.back
            ToolTip.visible: hovered
            ToolTip.delay: 500
            FocusRing { control: backButton; border.color: Theme.onPrimary }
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

        // The page's one action stays in view at any window size and scroll position;
        // the button at the end of the report remains where the report puts it.
        ToolButton {
            id: appBarDownloadButton
            objectName: "appBarDownloadButton"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 12
            rightPadding: 12
            contentItem: Row {
                spacing: 8
                MaterialIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "download"
                    size: 20
                    color: Theme.onPrimary
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: page.buttonEntry.text
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    color: Theme.onPrimary
                }
            }
            Accessible.name: page.buttonEntry.text
            onClicked: report.downloadReport()
            FocusRing { control: appBarDownloadButton; border.color: Theme.onPrimary }
        }
    }

    // The report's items split around the chips: those above them head the list, those
    // below close it, and the chips in between are built a row at a time as they scroll in.
    // (As a JavaScript array: the list's own type offers no array methods to the checker.)
    readonly property var reportItems: report.items
    readonly property int chipsAt: reportItems.findIndex(entry => entry.kind === "chips")
    readonly property var itemsAbove: chipsAt < 0 ? reportItems : reportItems.slice(0, chipsAt)
    readonly property var itemsBelow: chipsAt < 0 ? [] : reportItems.slice(chipsAt + 1)
    readonly property var buttonEntry: reportItems.find(entry => entry.kind === "button") || ({ text: "" })

    FontMetrics {
        id: chipFont
        font.family: Theme.fontFamily
        font.pixelSize: 14
        font.bold: true
    }

    Binding {
        target: report.chipRows
        property: "font"
        value: chipFont.font
    }
    Binding {
        target: report.chipRows
        property: "width"
        value: scroller.width - 32
    }

    ListView {
        id: scroller
        objectName: "reportScroller"
        anchors.fill: parent
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        spacing: 8
        // Rows are made as they scroll into view (a few milliseconds each step), none
        // ahead: rows made ahead are made between frames, each making a frame of its own,
        // and a wheel step arriving meanwhile waits a whole frame for its turn.
        cacheBuffer: 0
        ScrollBar.vertical: ScrollBar {
            id: reportScrollBar
            objectName: "reportScrollBar"
            // A report of thousands of checks still gets a thumb one can see and grab.
            minimumSize: 0.05
            // Shown whenever the report is taller than the page, not only once scrolled,
            // so an operator sees at once that there is more below.
            policy: scroller.contentHeight > scroller.height + 1 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            contentItem: Rectangle {
                objectName: "reportScrollThumb"
                implicitWidth: 6
                implicitHeight: 6
                radius: 3
                // The page's own text colour, half strength: it stands out on either background.
                color: Theme.onBackground
                opacity: reportScrollBar.pressed ? 0.7 : 0.45
            }
        }

        model: report.chipRows

        header: Column {
            x: 16
            width: scroller.width - 32
            topPadding: 16
            bottomPadding: page.chipsAt >= 0 && report.chipRows.chipCount > 0 ? 8 : 0
            Repeater {
                model: page.itemsAbove
                delegate: reportEntry
            }
        }

        delegate: Row {
            id: chipRow
            objectName: "chipRow"
            required property var chips
            x: 16
            spacing: 8
            Repeater {
                model: chipRow.chips
                delegate: Rectangle {
                    id: chip
                    required property var modelData
                    objectName: "checkChip"
                    property alias text: chipText.text
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    width: modelData.width
                    height: chipFont.height + 14
                    radius: 8
                    color: "transparent"
                    border.width: 1
                    border.color: modelData.color

                    Text {
                        id: chipText
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, parent.width - 24)
                        text: chip.modelData.text
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: chipFont.font
                        color: chip.modelData.color
                    }
                }
            }
        }

        footer: Column {
            x: 16
            width: scroller.width - 32
            bottomPadding: 16
            Repeater {
                model: page.itemsBelow
                delegate: reportEntry
            }
        }
    }

    // How the last export went: the file written, or why not. It covers a little of the
    // report's end for a few seconds and takes no input from the page.
    Snackbar {
        id: exportNote
        objectName: "exportNote"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        z: 1
        text: report.exportNote
        icon: {
            switch (report.exportNoteKind) {
            case "saved": return "check_circle"
            case "notOpened": return "info"
            case "notSaved": return "error"
            }
            return ""
        }
        // Each readable on the note's own background in either theme (light, then dark).
        iconColor: {
            switch (report.exportNoteKind) {
            case "saved": return Theme.blend(savedOnDark, savedOnLight)
            case "notOpened": return Theme.blend(notOpenedOnDark, notOpenedOnLight)
            case "notSaved": return Theme.blend(notSavedOnDark, notSavedOnLight)
            }
            return textColor
        }
        readonly property color savedOnDark: "#81c784"
        readonly property color savedOnLight: "#1b5e20"
        readonly property color notOpenedOnDark: "#ffd54f"
        readonly property color notOpenedOnLight: "#7a4f01"
        readonly property color notSavedOnDark: "#ef9a9a"
        readonly property color notSavedOnLight: "#b71c1c"
        onTimedOut: report.dismissExportNote()
        onClosed: report.dismissExportNote()
    }

    Component {
        id: reportEntry
        Loader {
            required property var modelData
            // (No parent while its list lets it go.)
            readonly property real rowWidth: parent ? parent.width : 0
            x: modelData.kind === "button" ? (rowWidth - width) / 2 : 0
            width: modelData.kind === "button" ? implicitWidth : rowWidth
            sourceComponent: {
                switch (modelData.kind) {
                case "title": return titleItem
                case "outcome": return outcomeItem
                case "heading": return headingItem
                case "line": return lineItem
                case "button": return buttonItem
                }
                return null
            }
            // What the loaded item shows; it reads this as parent.entry (which the checker
            // cannot see on an item's parent, hence the notes on those lines).
            property var entry: modelData
        }
    }

    Component {
        id: titleItem
        Text {
            objectName: "reportTitle"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            readonly property var entry: parent ? parent.entry : ({}) // qmllint disable type
            width: parent ? parent.width : implicitWidth
            text: entry.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textSize(entry.textStyle)
            font.bold: Theme.textBold(entry.textStyle)
            color: Theme.roleColor(entry.colorRole)
        }
    }

    // What the phone's checks come to at a glance, in the report's status colours: all passed, or which
    // checks failed (as many names as the line holds, then how many more).
    Component {
        id: outcomeItem
        Text {
            objectName: "checksOutcome"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            readonly property var entry: parent ? parent.entry : ({}) // qmllint disable type
            readonly property var outcome: ChecksOutcome.line(entry, AppState.languageCode, font, width)
            // (Its text follows its width: no width of its own while its list lets it go.)
            width: parent ? parent.width : 0
            topPadding: 8
            text: outcome.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: Theme.mediumBodySize
            font.bold: true
            color: outcome.color
        }
    }

    Component {
        id: headingItem
        Text {
            objectName: "heading"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            readonly property var entry: parent ? parent.entry : ({}) // qmllint disable type
            width: parent ? parent.width : implicitWidth
            wrapMode: Text.Wrap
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
            id: line
            objectName: "reportLine"
            readonly property var entry: parent ? parent.entry : ({}) // qmllint disable type
            property alias text: lineText.text
            width: parent ? parent.width : implicitWidth
            spacing: 16
            height: Math.max(56, lineText.implicitHeight + 16)

            MaterialIcon {
                objectName: "lineIcon"
                Layout.preferredWidth: 32
                Layout.preferredHeight: 56
                name: line.entry.icon
                size: line.entry.iconSize > 0 ? line.entry.iconSize : 24
                color: Theme.secondary
            }
            Text {
                id: lineText
                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                text: line.entry.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textSize(line.entry.textStyle)
                font.bold: Theme.textBold(line.entry.textStyle)
                color: Theme.roleColor(line.entry.colorRole)
            }
        }
    }

    Component {
        id: buttonItem
        Item {
            id: buttonBox
            readonly property var entry: parent ? parent.entry : ({}) // qmllint disable type
            implicitWidth: downloadButton.implicitWidth
            implicitHeight: downloadButton.implicitHeight + 24

            Button {
                id: downloadButton
                objectName: "downloadButton"
                anchors.bottom: parent.bottom
                leftPadding: 24
                rightPadding: 24
                Accessible.name: buttonBox.entry.text
                background: Rectangle {
                    implicitHeight: 44
                    radius: height / 2
                    color: Theme.primary
                    // The keyboard's place: a ring in the page's text colour around the button.
                    border.width: downloadButton.visualFocus ? 3 : 0
                    border.color: Theme.onBackground
                }
                contentItem: Row {
                    spacing: 8
                    MaterialIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: buttonBox.entry.icon
                        size: 18
                        color: Theme.roleColor(buttonBox.entry.colorRole)
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: buttonBox.entry.text
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: 16
                        color: Theme.roleColor(buttonBox.entry.colorRole)
                    }
                }
                onClicked: report.downloadReport()
            }
        }
    }

    // The save dialog's texts in the language chosen, as a native dialog would show them.
    readonly property var dialogTexts: FileDialogFallback.saveDialogTexts(AppState.languageCode)

    FileDialog {
        id: saveDialog
        objectName: "saveDialog"
        title: page.dialogTexts.title
        fileMode: FileDialog.SaveFile
        nameFilters: ["PDF (*.pdf)"]
        // The toolkit's own dialog would label its button "Open" in save mode.
        acceptLabel: page.dialogTexts.accept
        rejectLabel: page.dialogTexts.reject
        // The question comes from replaceQuestion, about the file the export really
        // writes (the report folder and the chosen base name), not the one browsed to.
        // (Qt 6.4's type information for the dialog lacks its options.)
        options: FileDialog.DontConfirmOverwrite // qmllint disable type
        parentWindow: page.Window.window
        modality: Qt.WindowModal
        onAccepted: {
            // The folder it was showing, to come back to after "No" (the answer itself
            // may be a bare name).
            if (page.preparedFallback)
                page.dialogFolder = page.preparedFallback.currentFolder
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

    // Qt Quick's own dialog, where the platform has no native one: modal with the dim of
    // the other dialogs, closed only by its buttons or Escape, Enter in the name field
    // saves, wide enough for the folder path, its texts in the language chosen, and the
    // name field focused with the name (not its extension) selected.
    function holdLikeNative(dialog) {
        if (preparedFallback !== dialog) {
            preparedFallback = dialog
            prepareFallback(dialog)
        }
        FileDialogFallback.setModalDim(dialog, dialogDim)
        dialog.modal = true
        dialog.closePolicy = Popup.CloseOnEscape
        const window = page.Window.window
        dialog.width = Math.min(window.width - 48, 1000)
        dialog.height = Math.min(window.height - 48, 640)
        const texts = page.dialogTexts
        // The name field's row holds the two labels and the button box.
        const field = findByName(dialog.footer, "fileNameTextField")
        // A screen reader names the field as its label reads.
        if (field)
            field.Accessible.name = texts.fileName
        const row = field ? field.parent.children : []
        const labels = []
        for (let i = 0; i < row.length; ++i) {
            if (row[i].standardButtons !== undefined)
                row[i].font.capitalization = Font.MixedCase
            else if (row[i].textFormat !== undefined && row[i].placeholderText === undefined)
                labels.push(row[i])
        }
        // The dialog's file lays them out as "File name", then "Filter".
        if (labels.length === 2) {
            labels[0].text = texts.fileName
            labels[1].text = texts.filter
        }
        // Opened again after "No", Qt's dialog would start from the working folder.
        if (dialogFolder.toString().length > 0 && dialog.currentFolder.toString() !== dialogFolder.toString())
            dialog.currentFolder = dialogFolder
        nameSelected = false
        focusName(dialog)
        // Once the folder's entries are listed the dialog gives the list the focus.
        Qt.callLater(focusName, dialog)
    }

    // Wired once: the dialog is made on the first open, then reused.
    function prepareFallback(dialog) {
        const field = findByName(dialog.footer, "fileNameTextField")
        if (!field)
            return
        // The field hands its text to the dialog on editingFinished, which follows
        // accepted: save once both have run.
        field.accepted.connect(() => Qt.callLater(() => { if (dialog.visible) dialog.accept() }))
        field.textEdited.connect(() => { page.typedName = field.text })
        const list = findByName(dialog.contentItem, "fileDialogListView") || dialog.contentItem
        if (list && list.model && list.model.statusChanged) {
            list.model.statusChanged.connect(() => {
                if (dialog.visible && !page.focusSettled)
                    page.focusName(dialog)
            })
        }
        // Browsing selects folders on the way (going up selects the folder left, going
        // down selects nothing); the name being typed is kept, as a native dialog keeps it.
        dialog.selectedFileChanged.connect(() => {
            if (!dialog.visible)
                return
            const selected = dialog.selectedFile.toString()
            if (selected.length === 0 || selected === "file:" || FileDialogFallback.isFolder(dialog.selectedFile)) {
                if (page.typedName.length > 0 && dialog.fileName !== page.typedName)
                    dialog.fileName = page.typedName
            } else if (dialog.fileName.length > 0) {
                // A file picked in the list is the new name.
                page.typedName = dialog.fileName
            }
        })
    }

    // Puts the name to save under in the field and the focus on it; the first time for
    // an opening, the name before its extension is selected, so typing replaces it.
    function focusName(dialog) {
        const field = findByName(dialog.footer, "fileNameTextField")
        if (!field || !dialog.visible)
            return
        if (page.typedName.length > 0 && dialog.fileName !== page.typedName)
            dialog.fileName = page.typedName
        field.forceActiveFocus()
        if (nameSelected)
            return
        nameSelected = true
        const dot = field.text.lastIndexOf(".")
        field.select(0, dot > 0 ? dot : field.text.length)
        const list = findByName(dialog.contentItem, "fileDialogListView")
        focusSettled = !list || !list.model || list.model.status === 2 // FolderListModel.Ready
    }

    // Whether this opening's name has been selected once, and whether the folder's
    // listing (which takes the focus when it arrives) has come.
    property bool nameSelected: false
    property bool focusSettled: false

    // The fallback dialog already wired (it is made once, then reused).
    property var preparedFallback: null
    // The name in the dialog's field as the operator left it (the suggested one at first),
    // and the folder the dialog shows.
    property string typedName
    property url dialogFolder

    Component {
        id: dialogDim
        DialogScrim {}
    }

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
        title: page.dialogTexts.replaceTitle
        yesText: page.dialogTexts.yes
        noText: page.dialogTexts.no
        question: page.dialogTexts.replaceQuestion.replace(/%[12]/g, mark => mark === "%1"
                      ? page.localPath(chosenFile).replace(/^.*[\\/]/, "") : page.localPath(folder))

        onAccepted: report.acceptSaveDialog(chosenFile)
        onRejected: {
            // Back to the folder it showed, with the name given.
            page.typedName = page.localPath(chosenFile).replace(/^.*[\\/]/, "")
            saveDialog.currentFolder = page.dialogFolder
            saveDialog.selectedFile = page.dialogFolder.toString().replace(/\/$/, "") + "/" + page.typedName
            page.openSaveDialog()
        }
    }

    Connections {
        target: report
        function onSaveFileRequested(suggestedFile, folder) {
            page.typedName = page.localPath(suggestedFile).replace(/^.*[\\/]/, "")
            page.dialogFolder = folder
            saveDialog.currentFolder = folder
            saveDialog.selectedFile = suggestedFile
            replaceQuestion.folder = folder
            page.openSaveDialog()
        }
    }
}
