import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtTest
import Dellivorn
import Bench

Item {
    id: root
    width: 1000
    height: 1400

    StackView {
        id: stack
        anchors.fill: parent
        initialItem: Item { objectName: "listPage" }
    }

    Component {
        id: detailsComponent
        DeviceDetails {}
    }

    TestCase {
        name: "DeviceDetails"
        when: windowShown

        function findAll(item, name, found) {
            if (item.objectName === name)
                found.push(item)
            for (let i = 0; i < item.children.length; ++i)
                findAll(item.children[i], name, found)
            return found
        }

        function findNamed(item, name) {
            const found = findAll(item, name, [])
            return found.length > 0 ? found[0] : null
        }

        function openPage(record, checks) {
            const page = stack.push(detailsComponent, { record: record, hardwareChecks: checks },
                                    StackView.Immediate)
            verify(page)
            waitForRendering(page)
            return page
        }

        function cleanup() {
            if (AppState.isDarkMode)
                AppState.toggleTheme()
            tryCompare(Theme, "mix", 0)
            while (stack.depth > 1)
                stack.pop(StackView.Immediate)
        }

        function test_showsRecordAndChecks() {
            const page = openPage({ id: 1, manufacturer: "<b>Acme</b>", model: "X1", iemi: "",
                                    sno: "S1", createdAt: "2024-05-02 10:11:12" },
                                  [{ camera: 1 }, { wifi: "0" }, { nfc: -1 }, { ir: -2 }])
            const lines = findAll(page, "reportLine", []).map(line => line.text)
            compare(lines, ["Diagnose ID: ", "Manufacturer: <b>Acme</b>", "Type: Smartphone", "Model: X1",
                            "IMEI: ", "OS Name: Android", "OS Version: 14",
                            "Diagnostic Date: 2024-05-02 10:11:12"])
            const headings = findAll(page, "heading", []).map(heading => heading.text)
            compare(headings, ["Hardware Details", "Software Information", "Hardware Check", "Report Details"])

            const chips = findAll(page, "checkChip", [])
            compare(chips.map(chip => chip.text), ["camera: Passed", "wifi: Failed", "nfc: Skipped", "ir: Skipped"])
            compare(chips.map(chip => chip.border.color.toString()), ["#4caf50", "#f44336", "#f9a825", "#9e9e9e"])
            // Device text is never read as markup.
            const manufacturer = findAll(page, "reportLine", [])[1].children[1]
            compare(manufacturer.textFormat, Text.PlainText)
        }

        function test_chipsWrapOntoRows() {
            const checks = []
            for (let i = 0; i < 30; ++i)
                checks.push({ ["check_number_" + i]: 1 })
            const page = openPage({ iemi: "1" }, checks)
            const chips = findAll(page, "checkChip", [])
            compare(chips.length, 30)
            const flow = findNamed(page, "checkChips")
            const rows = new Set(chips.map(chip => chip.y))
            verify(rows.size > 1)
            for (const chip of chips)
                verify(chip.x + chip.width <= flow.width)
        }

        function test_appBarAndDialog() {
            const page = openPage({ iemi: "1" }, [])
            compare(findAll(page, "checkChip", []).length, 0)
            const title = findNamed(page, "appBarTitle")
            compare(title.text, "Diagnostic Report")
            compare(title.font.pixelSize, 20)
            verify(Qt.colorEqual(findNamed(page, "appBar").background.color, "#4caf50"))
            // The bar takes room of its own: the report starts below it, not under it.
            const bar = findNamed(page, "appBar")
            verify(bar.height >= 48)
            verify(findNamed(page, "reportScroller").mapToItem(page, 0, 0).y >= bar.height)

            const dialog = page.saveDialog
            verify(dialog)
            compare(dialog.title, "Choose location to save")
            compare(dialog.acceptLabel, "Save")
            compare(dialog.nameFilters, ["PDF (*.pdf)"])
            compare(dialog.fileMode, FileDialog.SaveFile)
        }

        SignalSpy {
            id: answerSpy
            signalName: "saveDialogClosed"
        }

        // The export's request opens the dialog; its answer goes back to the export.
        function test_dialogAnswers_data() {
            return [
                { tag: "cancel", accept: false, answer: "" },
                { tag: "save", accept: true, answer: "file:///tmp/device_diagnostic_report.pdf" },
            ]
        }

        function test_dialogAnswers(data) {
            const page = openPage({ iemi: "1" }, [])
            answerSpy.clear()
            answerSpy.target = page.report
            page.report.saveFileRequested("file:///tmp/device_diagnostic_report.pdf", "file:///tmp")
            tryVerify(() => page.saveDialog.visible)
            if (data.accept)
                page.saveDialog.accept()
            else
                page.saveDialog.reject()
            tryCompare(answerSpy, "count", 1)
            compare(answerSpy.signalArguments[0][0], data.accept)
            compare(answerSpy.signalArguments[0][1], data.answer)
        }

        SignalSpy {
            id: requestSpy
            signalName: "saveFileRequested"
        }

        // The Qt Quick dialog (no platform dialog here) behaves as a native one: while it
        // is open no click reaches the page, neither the back arrow nor a second
        // "Download Report", and a click outside does not close it.
        function test_saveDialogIsModal() {
            const page = openPage({ iemi: "1" }, [])
            answerSpy.clear()
            answerSpy.target = page.report
            requestSpy.clear()
            requestSpy.target = page.report
            page.report.saveFileRequested("file:///tmp/device_diagnostic_report.pdf", "file:///tmp")
            const fallback = FileDialogFallback.openIn(page.Window.window)
            verify(fallback)
            tryCompare(fallback, "opened", true)
            mouseClick(findNamed(page, "backButton"))
            mouseClick(findNamed(page, "downloadButton"))
            mouseClick(page, 5, page.height - 5)
            wait(50)
            compare(stack.depth, 2)
            verify(page.saveDialog.visible)
            compare(requestSpy.count, 1)
            compare(answerSpy.count, 0)
            page.saveDialog.reject()
            tryCompare(answerSpy, "count", 1)
            compare(answerSpy.signalArguments[0][0], false)
        }

        function typeFileName(page, name) {
            const fallback = FileDialogFallback.openIn(page.Window.window)
            verify(fallback)
            tryCompare(fallback, "opened", true)
            const field = page.findByName(fallback.footer, "fileNameTextField")
            verify(field && field.visible)
            field.forceActiveFocus()
            field.selectAll()
            for (const character of name)
                keyClick(character)
            keyClick(Qt.Key_Return)
        }

        // A name that exists in the report folder is asked about, wherever the dialog
        // pointed; "No" goes back to the dialog, "Yes" saves. Enter in the name field saves.
        function test_askedBeforeReplacing_data() {
            return [
                { tag: "yes replaces", replace: true },
                { tag: "no returns to the dialog", replace: false },
            ]
        }

        function test_askedBeforeReplacing(data) {
            RecordStoreTesting.useFreshWorkingDirectory()
            const page = openPage({ iemi: "1" }, [])
            answerSpy.clear()
            answerSpy.target = page.report
            page.report.downloadReport()
            tryVerify(() => page.saveDialog.visible)
            verify(RecordStoreTesting.writeFile("dellivorn/1/taken", "old"))
            verify(page.report.replacesFile("file:///elsewhere/taken"))
            verify(!page.report.replacesFile("file:///elsewhere/free"))

            typeFileName(page, "taken")
            const question = page.replaceQuestion
            tryCompare(question, "opened", true)
            verify(!page.saveDialog.visible)
            compare(answerSpy.count, 0)
            // Modal too: the back arrow does nothing.
            mouseClick(findNamed(page, "backButton"))
            compare(stack.depth, 2)

            if (data.replace) {
                mouseClick(page.findByName(question.footer, "yesButton"))
                tryCompare(answerSpy, "count", 1)
                compare(answerSpy.signalArguments[0][0], true)
                verify(answerSpy.signalArguments[0][1].endsWith("/taken"))
                tryVerify(() => RecordStoreTesting.consoleLines().some(line => line.startsWith("Report downloaded to ")))
            } else {
                mouseClick(page.findByName(question.footer, "noButton"))
                tryVerify(() => page.saveDialog.visible)
                compare(answerSpy.count, 0)
                typeFileName(page, "free")
                tryCompare(answerSpy, "count", 1)
                compare(answerSpy.signalArguments[0][0], true)
                verify(answerSpy.signalArguments[0][1].endsWith("/free"))
            }
        }

        // Explicit colours follow the app-wide theme; the back arrow stays white.
        function test_colours_data() {
            return [
                { tag: "light", dark: false, background: "#e8f5e9", text: "#000000", appBarTitle: "#ffffff" },
                { tag: "dark", dark: true, background: "#303030", text: "#ffffff", appBarTitle: "#000000" },
            ]
        }

        function test_colours(data) {
            if (data.dark !== AppState.isDarkMode)
                AppState.toggleTheme()
            tryCompare(Theme, "mix", data.dark ? 1 : 0)
            const page = openPage({ iemi: "1" }, [{ camera: 1 }])
            verify(Qt.colorEqual(page.background.color, data.background))
            verify(Qt.colorEqual(findNamed(page, "appBarTitle").color, data.appBarTitle))
            verify(Qt.colorEqual(findNamed(page, "backButton").contentItem.color, "#ffffff"))
            verify(Qt.colorEqual(findNamed(page, "reportTitle").color, data.text))
            verify(Qt.colorEqual(findNamed(page, "heading").color, data.text))
            const line = findNamed(page, "reportLine")
            verify(Qt.colorEqual(line.children[1].color, data.text))
            verify(Qt.colorEqual(findNamed(line, "lineIcon").color, "#00796b"))
        }

        function test_backArrowPops() {
            const page = openPage({ iemi: "1" }, [])
            compare(stack.depth, 2)
            mouseClick(findNamed(page, "backButton"))
            tryCompare(stack, "busy", false)
            compare(stack.depth, 1)
            compare(stack.currentItem.objectName, "listPage")
        }
    }
}
