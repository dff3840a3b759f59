// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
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
            // A test that failed midway may leave its dialog open over the window.
            for (let tries = 0; tries < 5 && FileDialogFallback.openIn(root.Window.window); ++tries) {
                FileDialogFallback.openIn(root.Window.window).close()
                wait(300)
            }
            AppState.setLocale("en", "US")
            if (AppState.isDarkMode)
                AppState.toggleTheme()
            tryCompare(Theme, "mix", 0)
            ReportTesting.openFilesHere(false)
            while (stack.depth > 1)
                stack.pop(StackView.Immediate)
        }

        function test_showsRecordAndChecks() {
            const page = openPage({ id: 1, manufacturer: "<b>Acme</b>", model: "X1", iemi: "",
                                    sno: "S1", createdAt: "2024-05-02 10:11:12" },
                                  [{ camera: 1 }, { wifi: "0" }, { nfc: -1 }, { ir: -2 }])
            const byPlace = (a, b) => a.mapToItem(page, 0, 0).y - b.mapToItem(page, 0, 0).y
            const lines = findAll(page, "reportLine", []).sort(byPlace).map(line => line.text)
            compare(lines, ["Diagnose ID: ", "Manufacturer: <b>Acme</b>", "Type: Smartphone", "Model: X1",
                            "IMEI: ", "OS Name: Android", "OS Version: 14",
                            "Diagnostic Date: 2024-05-02 10:11:12"])
            const headings = findAll(page, "heading", []).sort(byPlace).map(heading => heading.text)
            compare(headings, ["Hardware Details", "Software Information", "Hardware Check", "Report Details"])

            const chips = findAll(page, "checkChip", [])
            compare(chips.map(chip => chip.text), ["camera: Passed", "wifi: Failed", "nfc: Skipped", "ir: Skipped"])
            compare(chips.map(chip => chip.border.color.toString()), ["#4caf50", "#f44336", "#f9a825", "#9e9e9e"])
            // Device text is never read as markup.
            const manufacturer = findAll(page, "reportLine", []).sort(byPlace)[1].children[1]
            compare(manufacturer.textFormat, Text.PlainText)
        }

        // The report opens with the run's outcome under its title, in the language chosen and
        // the status colours; a report without checks has none.
        function test_outcomeUnderTheTitle_data() {
            return [
                { tag: "failed", language: "en", country: "US", checks: [{ camera: 1 }, { wifi: "0" }, { nfc: -1 }, { ir: 0 }],
                  text: "2 checks failed: wifi, ir", colour: "#f44336" },
                { tag: "passed", language: "en", country: "US", checks: [{ camera: 1 }, { nfc: -1 }, { ir: -2 }],
                  text: "All checks passed", colour: "#4caf50" },
                { tag: "fallidas", language: "es", country: "ES", checks: [{ wifi: 0 }, { ir: "0" }],
                  text: "2 comprobaciones fallidas: wifi, ir", colour: "#f44336" },
                { tag: "superadas", language: "es", country: "ES", checks: [{ camera: "1" }],
                  text: "Todas las comprobaciones superadas", colour: "#4caf50" },
                { tag: "no checks", language: "en", country: "US", checks: [], text: "", colour: "" },
            ]
        }

        function test_outcomeUnderTheTitle(data) {
            AppState.setLocale(data.language, data.country)
            const page = openPage({ iemi: "1", createdAt: "2024-05-02 10:11:12" }, data.checks)
            const outcome = findNamed(page, "checksOutcome")
            if (data.text === "") {
                verify(!outcome)
                return
            }
            verify(outcome)
            compare(outcome.text, data.text)
            compare(outcome.color.toString(), data.colour)
            compare(outcome.textFormat, Text.PlainText)
            verify(!outcome.truncated)
            // Between the title and the first line, in view as the page opens.
            const y = item => item.mapToItem(page, 0, 0).y
            const firstLine = findAll(page, "reportLine", []).sort((a, b) => y(a) - y(b))[0]
            verify(y(findNamed(page, "reportTitle")) < y(outcome))
            verify(y(outcome) < y(firstLine))
            verify(y(outcome) + outcome.height < page.height)
        }

        function test_chipsWrapOntoRows() {
            const checks = []
            for (let i = 0; i < 30; ++i)
                checks.push({ ["check_number_" + i]: 1 })
            const page = openPage({ iemi: "1" }, checks)
            const list = findNamed(page, "reportScroller")
            const rows = findAll(page, "chipRow", [])
            verify(rows.length > 1)
            const chips = findAll(page, "checkChip", [])
            compare(chips.length, 30)
            compare(chips.map(chip => chip.text), checks.map((check, i) => "check_number_" + i + ": Passed"))
            for (const chip of chips) {
                const at = chip.mapToItem(list, 0, 0)
                verify(at.x >= 16)
                verify(at.x + chip.width <= list.width - 16 + 0.5)
                // The text stands whole in its box: the width the model gave holds it.
                verify(!chip.children[0].truncated, chip.text)
            }
        }

        // The chips are built as they scroll into view: a report of 20 000 checks makes a
        // few rows' worth, and the last chip is there once scrolled to the end.
        function test_manyChecksBuiltLazily() {
            const checks = []
            for (let i = 0; i < 20000; ++i)
                checks.push({ ["check_" + i]: i % 2 })
            const page = openPage({ iemi: "1" }, checks)
            const list = findNamed(page, "reportScroller")
            compare(page.report.chipRows.chipCount, 20000)
            const built = findAll(page, "checkChip", []).length
            verify(built > 0)
            verify(built < 1000, "chips built at once: " + built)
            list.positionViewAtEnd()
            waitForRendering(page)
            tryVerify(() => findAll(page, "checkChip", []).some(chip => chip.text === "check_19999: Passed"))
            verify(findAll(page, "checkChip", []).length < 1000)
            // The closing items follow the last row.
            verify(findAll(page, "heading", []).some(heading => heading.text === "Report Details"))
        }

        // The page's only action is in view without scrolling, and the scroll bar shows
        // from the start while the report is taller than the page.
        function test_downloadInViewAndScrollBarShown_data() {
            return [
                { tag: "1280 x 800, no checks", width: 1280, height: 744, checks: 0 },
                { tag: "960 x 600, no checks", width: 960, height: 544, checks: 0 },
                { tag: "960 x 600, 300 checks", width: 960, height: 544, checks: 300 },
            ]
        }

        function test_downloadInViewAndScrollBarShown(data) {
            const window = root.Window.window
            const size = [window.width, window.height, root.width, root.height]
            window.width = root.width = data.width
            window.height = root.height = data.height + 56
            const checks = []
            for (let i = 0; i < data.checks; ++i)
                checks.push({ ["check_" + i]: 1 })
            const page = openPage({ iemi: "1" }, checks)
            const button = findNamed(page, "appBarDownloadButton")
            verify(button && button.visible)
            const at = button.mapToItem(root, 0, 0)
            verify(at.x >= 0 && at.x + button.width <= root.width, "x " + at.x)
            verify(at.y >= 0 && at.y + button.height <= root.height, "y " + at.y)
            const list = findNamed(page, "reportScroller")
            verify(list.contentHeight > list.height)
            const bar = findNamed(page, "reportScrollBar")
            compare(bar.policy, ScrollBar.AlwaysOn)
            verify(bar.visible)
            compare(list.contentY, list.originY)

            requestSpy.clear()
            requestSpy.target = page.report
            mouseClick(button)
            tryCompare(requestSpy, "count", 1)
            page.saveDialog.reject()
            tryVerify(() => !page.report.waitingForFileName)
            window.width = size[0]
            window.height = size[1]
            root.width = size[2]
            root.height = size[3]
        }

        // The scroll bar's thumb stands out from the page in both themes.
        function test_scrollThumbContrast_data() {
            return [ { tag: "light", dark: false }, { tag: "dark", dark: true } ]
        }

        function test_scrollThumbContrast(data) {
            if (data.dark !== AppState.isDarkMode)
                AppState.toggleTheme()
            tryCompare(Theme, "mix", data.dark ? 1 : 0)
            const page = openPage({ iemi: "1" }, [])
            const thumb = findNamed(page, "reportScrollThumb")
            const back = page.background.color
            const c = thumb.color
            const a = thumb.opacity * c.a
            const shown = Qt.rgba(c.r * a + back.r * (1 - a), c.g * a + back.g * (1 - a), c.b * a + back.b * (1 - a), 1)
            function luminance(colour) {
                const lin = v => v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
                return 0.2126 * lin(colour.r) + 0.7152 * lin(colour.g) + 0.0722 * lin(colour.b)
            }
            const l1 = luminance(shown), l2 = luminance(back)
            const ratio = (Math.max(l1, l2) + 0.05) / (Math.min(l1, l2) + 0.05)
            verify(ratio >= 3, "thumb contrast " + ratio.toFixed(2))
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
            standInOnly()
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

        // Windows has a save dialog of its own, which Qt uses there: the cases about Qt
        // Quick's stand-in (its items, its look, its texts) do not apply.
        function standInOnly() {
            if (Qt.platform.os === "windows")
                skip("Windows shows its own save dialog, not Qt Quick's stand-in")
        }

        function typeFileName(page, name) {
            const fallback = FileDialogFallback.openIn(page.Window.window)
            verify(fallback, "Qt Quick's stand-in save dialog")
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
            standInOnly()
            RecordStoreTesting.useFreshWorkingDirectory()
            const page = openPage({ iemi: "1" }, [])
            answerSpy.clear()
            answerSpy.target = page.report
            requestSpy.clear()
            requestSpy.target = page.report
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
                // Back in the report folder it was showing, not the working folder.
                const fallback = FileDialogFallback.openIn(page.Window.window)
                tryCompare(fallback, "opened", true)
                compare(page.localPath(fallback.currentFolder), page.localPath(requestSpy.signalArguments[0][1]))
                typeFileName(page, "free")
                tryCompare(answerSpy, "count", 1)
                compare(answerSpy.signalArguments[0][0], true)
                verify(answerSpy.signalArguments[0][1].endsWith("/free"))
            }
        }

        // The dialog opens ready to type: the name field focused, the name without its
        // extension selected, so typing replaces the name and keeps ".pdf".
        function test_dialogOpensWithNameSelected() {
            standInOnly()
            RecordStoreTesting.useFreshWorkingDirectory()
            const page = openPage({ iemi: "1" }, [])
            requestSpy.clear()
            requestSpy.target = page.report
            page.report.downloadReport()
            tryVerify(() => page.saveDialog.visible)
            const fallback = FileDialogFallback.openIn(page.Window.window)
            verify(fallback)
            tryCompare(fallback, "opened", true)
            const field = page.findByName(fallback.footer, "fileNameTextField")
            tryVerify(() => field.activeFocus)
            compare(field.text, "device_diagnostic_report.pdf")
            compare(field.selectedText, "device_diagnostic_report")
            compare(page.localPath(fallback.currentFolder), page.localPath(requestSpy.signalArguments[0][1]))
            for (const character of "mine")
                keyClick(character)
            compare(field.text, "mine.pdf")
            answerSpy.clear()
            answerSpy.target = page.report
            keyClick(Qt.Key_Return)
            tryCompare(answerSpy, "count", 1)
            verify(answerSpy.signalArguments[0][1].endsWith("/mine.pdf"))
            tryVerify(() => RecordStoreTesting.consoleLines().some(line => line.startsWith("Report downloaded to ")))
        }

        // After "No" to replacing a file the dialog comes back where it was, in the report
        // folder with the name given, however the name was typed.
        function test_noComesBackToTheReportFolder() {
            standInOnly()
            RecordStoreTesting.useFreshWorkingDirectory()
            const page = openPage({ iemi: "1" }, [])
            requestSpy.clear()
            requestSpy.target = page.report
            // Saved once under a name, then saved again under the same name.
            for (let round = 0; round < 2; ++round) {
                page.report.downloadReport()
                tryVerify(() => page.saveDialog.visible)
                const open = FileDialogFallback.openIn(page.Window.window)
                tryCompare(open, "opened", true)
                const name = page.findByName(open.footer, "fileNameTextField")
                tryVerify(() => name.activeFocus)
                wait(300) // the folder's listing arrives
                for (const character of "dup")
                    keyClick(character)
                keyClick(Qt.Key_Return)
                if (round === 0) {
                    tryVerify(() => RecordStoreTesting.consoleLines().some(line => line.endsWith("/dup.pdf")))
                    tryVerify(() => !page.report.waitingForFileName)
                }
            }
            const reportFolder = page.localPath(requestSpy.signalArguments[0][1])
            tryCompare(page.replaceQuestion, "opened", true)
            mouseClick(page.findByName(page.replaceQuestion.footer, "noButton"))
            tryVerify(() => page.saveDialog.visible)
            const fallback = FileDialogFallback.openIn(page.Window.window)
            tryCompare(fallback, "opened", true)
            wait(300)
            compare(page.localPath(fallback.currentFolder), reportFolder)
            const field = page.findByName(fallback.footer, "fileNameTextField")
            compare(field.text, "dup.pdf")
            page.saveDialog.reject()
        }

        // Browsing to another folder leaves the name typed so far alone.
        function test_browsingKeepsTheTypedName() {
            standInOnly()
            RecordStoreTesting.useFreshWorkingDirectory()
            const page = openPage({ iemi: "1" }, [])
            page.report.downloadReport()
            tryVerify(() => page.saveDialog.visible)
            const fallback = FileDialogFallback.openIn(page.Window.window)
            tryCompare(fallback, "opened", true)
            const field = page.findByName(fallback.footer, "fileNameTextField")
            tryVerify(() => field.activeFocus)
            for (const character of "typed")
                keyClick(character)
            compare(field.text, "typed.pdf")
            const reportFolder = fallback.currentFolder
            // Up a folder (as the breadcrumb's up button does), then down again.
            fallback.currentFolder = reportFolder.toString().replace(/\/[^\/]*$/, "")
            wait(100)
            compare(field.text, "typed.pdf")
            fallback.currentFolder = reportFolder
            wait(100)
            compare(field.text, "typed.pdf")
            verify(fallback.selectedFile.toString().endsWith("/typed.pdf"))
            page.saveDialog.reject()
        }

        // The dialog dims the page as the other dialogs do, in both themes.
        function test_dialogDim_data() {
            return [ { tag: "light", dark: false, dim: "#99303030" }, { tag: "dark", dark: true, dim: "#99000000" } ]
        }

        function test_dialogDim(data) {
            standInOnly()
            if (data.dark !== AppState.isDarkMode)
                AppState.toggleTheme()
            tryCompare(Theme, "mix", data.dark ? 1 : 0)
            const page = openPage({ iemi: "1" }, [])
            page.report.saveFileRequested("file:///tmp/device_diagnostic_report.pdf", "file:///tmp")
            const fallback = FileDialogFallback.openIn(page.Window.window)
            tryCompare(fallback, "opened", true)
            const overlay = page.Window.window.Overlay.overlay
            const dims = findAll(overlay, "dialogScrim", []).filter(dim => dim.visible)
            compare(dims.length, 1, JSON.stringify(dims.map(dim => String(dim.color))))
            verify(Qt.colorEqual(dims[0].color, data.dim), dims[0].color)
            page.saveDialog.reject()
        }

        // Every text of the save dialog and its replace question follows the language.
        function test_dialogTexts_data() {
            return [
                { tag: "English", language: "en", country: "US",
                  texts: ["Choose location to save", "File name", "Filter", "Save", "Cancel"],
                  question: ["Confirm Save As", "taken already exists in ", "Do you want to replace it?", "Yes", "No"] },
                { tag: "Spanish", language: "es", country: "ES",
                  texts: ["Elija dónde guardar", "Nombre de fichero", "Filtro", "Guardar", "Cancelar"],
                  question: ["Confirmar guardar como", "taken ya existe en ", "¿Desea reemplazarlo?", "Sí", "No"] },
            ]
        }

        function shownTexts(item, found) {
            if (item.visible === false)
                return found
            if (typeof item.text === "string" && item.text.length > 0)
                found.push(item.text)
            for (let i = 0; i < item.children.length; ++i)
                shownTexts(item.children[i], found)
            return found
        }

        function test_dialogTexts(data) {
            standInOnly()
            RecordStoreTesting.useFreshWorkingDirectory()
            AppState.setLocale(data.language, data.country)
            const page = openPage({ iemi: "1" }, [])
            page.report.downloadReport()
            tryVerify(() => page.saveDialog.visible)
            const fallback = FileDialogFallback.openIn(page.Window.window)
            tryCompare(fallback, "opened", true)
            const shown = shownTexts(fallback.contentItem.parent, [])
            for (const text of data.texts)
                verify(shown.includes(text), text + " not in " + JSON.stringify(shown))
            // Buttons read as written, not in capitals.
            const buttons = findAll(fallback.footer, "", []).filter(item => /^(QQuickButton|Button_QMLTYPE)/.test(String(item)))
            verify(buttons.length >= 2)
            for (const button of buttons)
                compare(button.font.capitalization, Font.MixedCase)

            verify(RecordStoreTesting.writeFile("dellivorn/1/taken", "old"))
            typeFileName(page, "taken")
            tryCompare(page.replaceQuestion, "opened", true)
            const asked = shownTexts(page.replaceQuestion.contentItem.parent, [])
            for (const piece of data.question)
                verify(asked.some(text => text.includes(piece)), piece + " not in " + JSON.stringify(asked))
            page.replaceQuestion.reject()
            tryVerify(() => page.saveDialog.visible)
            page.saveDialog.reject()
            AppState.setLocale("en", "US")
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

        function contrast(front, back) {
            function luminance(colour) {
                const lin = v => v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
                return 0.2126 * lin(colour.r) + 0.7152 * lin(colour.g) + 0.0722 * lin(colour.b)
            }
            const a = front.a
            const shown = Qt.rgba(front.r * a + back.r * (1 - a), front.g * a + back.g * (1 - a),
                                  front.b * a + back.b * (1 - a), 1)
            const l1 = luminance(shown), l2 = luminance(back)
            return (Math.max(l1, l2) + 0.05) / (Math.min(l1, l2) + 0.05)
        }

        // After "Download Report" a note at the bottom of the page says how it went, in the
        // language chosen: the file written (its name and folder), written but no program
        // could open it, or not written and why. No dialog: the page takes clicks meanwhile.
        // The name comes from the operator and is shown as it is.
        function test_exportNote_data() {
            const name = "<i>mine & co.pdf"
            const folder = () => ReportTesting.shownPath("dellivorn/1")
            return [
                { tag: "saved", iemi: "1", opens: true, dark: false, language: "en", kind: "saved",
                  icon: "check_circle", text: () => "Report saved as " + name + " in " + folder() },
                { tag: "saved, Spanish, dark", iemi: "1", opens: true, dark: true, language: "es", kind: "saved",
                  icon: "check_circle", text: () => "Informe guardado como " + name + " en " + folder() },
                { tag: "not opened", iemi: "1", opens: false, dark: true, language: "en", kind: "notOpened",
                  icon: "info", text: () => "Report saved as " + name + " in " + folder()
                                            + ", but no program could open it" },
                { tag: "not opened, Spanish", iemi: "1", opens: false, dark: false, language: "es",
                  kind: "notOpened", icon: "info",
                  text: () => "Informe guardado como " + name + " en " + folder()
                              + ", pero ningún programa ha podido abrirlo" },
                { tag: "not saved", iemi: "a/b", opens: true, dark: false, language: "en", kind: "notSaved",
                  icon: "error", text: () => "The report could not be saved: IMEI is not a plain folder name: a/b" },
                { tag: "not saved, Spanish, dark", iemi: "a/b", opens: true, dark: true, language: "es",
                  kind: "notSaved", icon: "error",
                  text: () => "No se ha podido guardar el informe: IMEI is not a plain folder name: a/b" },
            ]
        }

        function test_exportNote(data) {
            // Without Qt's hook nothing is opened only where the platform has no program for
            // files: the offscreen platform the tests run on.
            if (!data.opens && Qt.platform.pluginName !== "offscreen")
                skip("only the offscreen platform surely opens nothing")
            // A name is typed into Qt Quick's stand-in dialog; a report that cannot be saved
            // asks for no name.
            if (data.kind !== "notSaved")
                standInOnly()
            RecordStoreTesting.useFreshWorkingDirectory()
            ReportTesting.openFilesHere(data.opens)
            if (data.dark !== AppState.isDarkMode)
                AppState.toggleTheme()
            tryCompare(Theme, "mix", data.dark ? 1 : 0)
            AppState.setLocale(data.language, data.language === "es" ? "ES" : "US")
            const page = openPage({ iemi: data.iemi }, [])
            const note = findNamed(page, "exportNote")
            verify(note)
            verify(!note.visible)

            mouseClick(findNamed(page, "appBarDownloadButton"))
            if (data.kind !== "notSaved") {
                tryVerify(() => page.saveDialog.visible)
                typeFileName(page, "<i>mine & co.pdf")
            }
            tryCompare(note, "opacity", 1)
            const text = findNamed(note, "snackbarText")
            compare(text.text, data.text())
            compare(text.textFormat, Text.PlainText)
            compare(findNamed(note, "snackbarIcon").name, data.icon)
            compare(page.report.exportNoteKind, data.kind)
            verify(note.timing, "the note's time runs")
            verify(note.timeout >= 3000 && note.timeout <= 10000, "timeout " + note.timeout)
            if (data.kind === "saved")
                compare(ReportTesting.openedFiles(), [ReportTesting.shownPath("dellivorn/1/<i>mine & co.pdf")])
            // At the bottom of the page, inside it, readable in the theme in force.
            const at = note.mapToItem(page, 0, 0)
            verify(at.x >= 0 && at.x + note.width <= page.width, "note at x " + at.x)
            verify(at.y + note.height <= page.height && at.y + note.height >= page.height - 32, "note at y " + at.y)
            verify(text.y >= 0 && text.y + text.height <= note.height, "text at y " + text.y)
            verify(contrast(text.color, note.color) >= 4.5, "text contrast " + contrast(text.color, note.color))
            const icon = findNamed(note, "snackbarIcon")
            verify(contrast(icon.color, note.color) >= 3, "icon contrast " + contrast(icon.color, note.color))

            // The other language, at once.
            AppState.setLocale(data.language === "es" ? "en" : "es", data.language === "es" ? "US" : "ES")
            verify(text.text !== data.text(), "the note follows the language")
            AppState.setLocale(data.language, data.language === "es" ? "ES" : "US")
            compare(text.text, data.text())

            // Put away by its close button.
            mouseClick(findNamed(note, "snackbarClose"))
            tryCompare(note, "visible", false)
            compare(page.report.exportNote, "")
        }

        // The note goes away by itself after its time, and takes no click from the page
        // meanwhile: the back arrow still works.
        function test_exportNoteGoesAwayAndLeavesThePageUsable() {
            const page = openPage({ iemi: "a/b" }, [])
            const note = findNamed(page, "exportNote")
            mouseClick(findNamed(page, "downloadButton"))
            tryCompare(note, "visible", true)
            note.timeout = 200
            tryCompare(note, "visible", false, 5000)
            compare(page.report.exportNote, "")

            mouseClick(findNamed(page, "appBarDownloadButton"))
            tryCompare(note, "visible", true)
            mouseClick(findNamed(page, "backButton"))
            tryCompare(stack, "busy", false)
            compare(stack.depth, 1)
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
