// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
import QtQuick
import QtQuick.Controls
import QtTest
import Dellivorn
import Bench

// The list page over a database of its own: rows, search, the delete confirmation
// and View Details.
Item {
    id: root
    width: 1280
    height: 800

    Component {
        id: stackComponent
        StackView {
            anchors.fill: parent
            initialItem: Item {}
        }
    }

    Component {
        id: pageComponent
        DeviceListPage {}
    }

    TestCase {
        id: testCase
        name: "DeviceListPage"
        when: windowShown

        property var stack: null
        property var page: null

        SignalSpy { id: detailsSpy; signalName: "detailsReady" }
        SignalSpy { id: refreshSpy; signalName: "refreshed" }

        function findNamed(item, name) {
            // (The row count binding runs again while a page is being destroyed, children and all.)
            if (!item || !item.children)
                return null
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findNamed(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function rowsOf(table) {
            const rows = []
            for (let i = 0; i < table.contentItem.children.length; ++i) {
                const row = table.contentItem.children[i]
                if (row.objectName === "deviceRow" && row.visible)
                    rows.push(row)
            }
            rows.sort((a, b) => a.y - b.y)
            return rows
        }

        function labels() {
            return rowsOf(findNamed(page, "deviceTable")).map(row => row.label)
        }

        function init() {
            RecordStoreTesting.useFreshWorkingDirectory()
            RecordStoreTesting.addRecord("samsung", "Galaxy A12", "111", "R58N12ABCDE")
            RecordStoreTesting.addRecord("Google", "Pixel 7", "222", "28021FDH2000")
            RecordStoreTesting.addRecord("samsung", "<b>Galaxy</b> S21", "333", "S21SERIAL")
            stack = createTemporaryObject(stackComponent, root)
            page = stack.push(pageComponent)
            verify(page)
            tryCompare(stack, "busy", false)
            refreshSpy.clear()
            refreshSpy.target = page.listState
            detailsSpy.clear()
            detailsSpy.target = page.listState
            tryCompare(page.listState.filteredRecords, "count", 3)
            RecordStoreTesting.clearConsoleLines()
        }

        function cleanup() {
            AppState.isDarkMode && AppState.toggleTheme()
        }

        function test_rows() {
            tryCompare(testCase, "rowCount", 3, 5000, "rows built")
            compare(labels(), ["samsung Galaxy A12", "Google Pixel 7", "samsung <b>Galaxy</b> S21"])
            const rows = rowsOf(findNamed(page, "deviceTable"))
            compare(findNamed(rows[0], "dateCell").text.length, 11)
            compare(findNamed(rows[0], "gradeCell").text, "A")
            // Record text is never taken as markup.
            compare(findNamed(rows[2], "labelCell").textFormat, Text.PlainText)
            compare(findNamed(page, "title").text, "List of All Devices")
        }
        property int rowCount: page ? rowsOf(findNamed(page, "deviceTable")).length : 0

        // The bin shows only an icon: it says what it does to the pointer and a screen reader.
        function test_binNamed_data() {
            return [
                { tag: "English", language: "en", country: "US", name: "Delete this record" },
                { tag: "Spanish", language: "es", country: "ES", name: "Eliminar este registro" },
            ]
        }

        function test_binNamed(data) {
            AppState.setLocale(data.language, data.country)
            tryCompare(testCase, "rowCount", 3, 5000, "rows built")
            const bin = findNamed(rowsOf(findNamed(page, "deviceTable"))[0], "deleteButton")
            compare(bin.Accessible.name, data.name)
            compare(bin.ToolTip.text, data.name)
            AppState.setLocale("en", "US")
        }

        // (Driven by synthetic pointer moves.)
        function test_binTooltipOnHover() {
            tryCompare(testCase, "rowCount", 3, 5000, "rows built")
            const bin = findNamed(rowsOf(findNamed(page, "deviceTable"))[0], "deleteButton")
            waitForRendering(page)
            verify(!bin.ToolTip.visible)
            mouseMove(bin, bin.width / 2, bin.height / 2)
            tryVerify(() => bin.ToolTip.visible, 3000)
            mouseMove(page, 5, page.height - 5)
            tryVerify(() => !bin.ToolTip.visible, 3000)
        }

        // Each column heading starts where its column's cells start, at any width.
        function test_headingsOverTheirColumns_data() {
            return [ { tag: "1280 wide", width: 1280 }, { tag: "960 wide", width: 960 } ]
        }

        function test_headingsOverTheirColumns(data) {
            root.width = data.width
            tryCompare(testCase, "rowCount", 3, 5000, "rows built")
            waitForRendering(page)
            const headings = []
            const header = findNamed(page, "headerBar")
            for (let i = 0; i < header.children.length; ++i) {
                const child = header.children[i]
                for (let j = 0; j < child.children.length; ++j) {
                    if (child.children[j].objectName === "columnHeading")
                        headings.push(child.children[j])
                }
            }
            compare(headings.map(heading => heading.text), ["Phone", "Date", "Grade", "Action"])
            const row = rowsOf(findNamed(page, "deviceTable"))[0]
            const cells = [findNamed(row, "labelCell"), findNamed(row, "dateCell"), findNamed(row, "gradeCell"),
                           findNamed(row, "viewDetailsButton").parent]
            for (let i = 0; i < 4; ++i) {
                const headingX = headings[i].mapToItem(page, 0, 0).x
                const cellX = cells[i].mapToItem(page, 0, 0).x
                verify(Math.abs(headingX - cellX) < 1, headings[i].text + " at " + headingX + ", its column at " + cellX)
            }
            root.width = 1280
        }

        function test_cards() {
            const cards = findNamed(page, "summaryCards")
            const titles = []
            for (let i = 0; i < cards.children.length; ++i) {
                const card = cards.children[i]
                if (card.colorName !== undefined) {
                    titles.push(card.title + "|" + card.colorName + "|" + card.value)
                    compare(card.width, cards.width / 4)
                }
            }
            compare(titles, ["All items|red|4", "Out of stock|yellow|4", "Stock limited|blue|4", "other stocks|green|4"])
        }

        function test_search() {
            const field = findNamed(page, "searchField")
            field.forceActiveFocus()
            keyClick(Qt.Key_S)
            keyClick(Qt.Key_2)
            compare(labels(), ["samsung <b>Galaxy</b> S21"])
            compare(findNamed(page, "searchBackground").border.width, 2)
            field.text = ""
            compare(page.listState.filteredRecords.count, 3)
        }

        function openDialogForRow(index) {
            tryCompare(testCase, "rowCount", 3)
            const row = rowsOf(findNamed(page, "deviceTable"))[index]
            mouseClick(findNamed(row, "deleteButton"))
            return page.confirmDeletion
        }

        function test_delete_data() {
            return [
                { tag: "yes deletes", answer: "yes", remaining: ["samsung Galaxy A12", "samsung <b>Galaxy</b> S21"],
                  lines: ["Debug: Delete item with id 2"] },
                { tag: "no keeps", answer: "no", remaining: ["samsung Galaxy A12", "Google Pixel 7", "samsung <b>Galaxy</b> S21"],
                  lines: [] },
                { tag: "click outside keeps", answer: "outside",
                  remaining: ["samsung Galaxy A12", "Google Pixel 7", "samsung <b>Galaxy</b> S21"], lines: [] },
            ]
        }
        function test_delete(data) {
            // A query in the field stays; the refresh after a deletion still shows every record.
            findNamed(page, "searchField").text = "samsung"
            compare(page.listState.filteredRecords.count, 2)
            findNamed(page, "searchField").text = ""
            const dialog = openDialogForRow(1)
            verify(dialog)
            tryCompare(dialog, "opened", true)
            compare(dialog.title, "Confirm Deletion")
            if (data.answer === "yes")
                mouseClick(findNamed(dialog.footer, "yesButton"))
            else if (data.answer === "no")
                mouseClick(findNamed(dialog.footer, "noButton"))
            else
                mouseClick(root, 5, 795)
            tryCompare(dialog, "visible", false)
            if (data.answer === "yes")
                tryVerify(() => refreshSpy.count > 0, 5000, "refreshed after the deletion")
            else
                wait(0)
            compare(labels(), data.remaining)
            compare(RecordStoreTesting.consoleLines(), data.lines)
        }

        // The confirmation dims the page in both themes, and its title stands on the
        // dialog's own surface from edge to edge.
        function test_deleteDialogLook_data() {
            return [
                { tag: "light", dark: false },
                { tag: "dark", dark: true },
            ]
        }

        function test_deleteDialogLook(data) {
            if (AppState.isDarkMode !== data.dark)
                AppState.toggleTheme()
            tryCompare(Theme, "mix", data.dark ? 1 : 0)
            const dialog = openDialogForRow(0)
            tryCompare(dialog, "opened", true)
            const scrim = findNamed(page.Overlay.overlay, "dialogScrim")
            verify(scrim && scrim.visible)
            const behind = Theme.background
            const shown = channel => scrim.color.a * scrim.color[channel] + (1 - scrim.color.a) * behind[channel]
            for (const channel of ["r", "g", "b"])
                verify(shown(channel) < behind[channel] - 0.05, channel + " " + shown(channel) + " behind " + behind[channel])
            const title = dialog.header
            compare(title.text, "Confirm Deletion")
            compare(title.width, dialog.background.width)
            verify(Qt.colorEqual(title.background.color, dialog.background.color))
            mouseClick(findNamed(dialog.footer, "noButton"))
            tryCompare(dialog, "visible", false)
        }

        function test_view_details() {
            RecordStoreTesting.writeFile("logcat_results_R58N12ABCDE.json", '[{"camera":1},{"wifi":0}]')
            tryCompare(testCase, "rowCount", 3)
            const row = rowsOf(findNamed(page, "deviceTable"))[0]
            mouseClick(findNamed(row, "viewDetailsButton"))
            detailsSpy.wait(5000)
            compare(detailsSpy.signalArguments[0][0].sno, "R58N12ABCDE")
            const lines = RecordStoreTesting.consoleLines()
            verify(lines[0].startsWith("details {id: 1, manufacturer: samsung"))
            compare(lines[1], "device id :1")
            compare(lines[lines.length - 1], 'hardware chrcks: [{"camera":1},{"wifi":0}]')
            // The report page opens above the list with this record and the checks just read.
            tryCompare(stack, "depth", 3)
            tryCompare(stack, "busy", false)
            const details = stack.currentItem
            compare(details.record.iemi, "111")
            const chips = []
            const collect = item => {
                if (item.objectName === "checkChip")
                    chips.push(item.text)
                for (let i = 0; i < item.children.length; ++i)
                    collect(item.children[i])
            }
            collect(details)
            compare(chips, ["camera: Passed", "wifi: Failed"])
        }

        function test_broken_results_file_opens_nothing() {
            RecordStoreTesting.writeFile("logcat_results_28021FDH2000.json", '{"camera":1}')
            tryCompare(testCase, "rowCount", 3)
            mouseClick(findNamed(rowsOf(findNamed(page, "deviceTable"))[1], "viewDetailsButton"))
            tryVerify(() => RecordStoreTesting.consoleLines().some(l => l.startsWith("Invalid results file")))
            compare(detailsSpy.count, 0)
            compare(stack.depth, 2)
        }

        function test_back_arrow_pops() {
            compare(stack.depth, 2)
            mouseClick(findNamed(page, "backButton"))
            tryCompare(stack, "depth", 1)
        }

        function test_row_colour_follows_theme() {
            tryCompare(testCase, "rowCount", 3)
            const row = rowsOf(findNamed(page, "deviceTable"))[0]
            compare(findNamed(row, "rowCard").color, Qt.color("white"))
            AppState.toggleTheme()
            tryCompare(findNamed(row, "rowCard"), "color", Theme.surface)
        }
    }

    Component {
        id: cardComponent
        CardF { x: 100; y: 100; width: 300; height: 130; title: "All items"; colorName: "Blue"; value: "4" }
    }

    TestCase {
        name: "CardF"
        when: windowShown

        function test_colour_and_hover_zoom() {
            const card = createTemporaryObject(cardComponent, root)
            compare(card.children[0].color, Qt.color("#57d9a3"))
            compare(card.tileScale, 0.87)
            mouseMove(root, 1200, 700)
            mouseMove(card, 150, 60)
            tryVerify(() => card.tileScale > 0.885)
            // Leaving mid-way turns back from where the zoom stands, not from 0.9 or 0.87.
            const standing = card.tileScale
            mouseMove(root, 1200, 700)
            verify(card.tileScale > 0.87 && card.tileScale <= standing)
            tryCompare(card, "tileScale", 0.87)
            // The scale is about the top-left corner: that corner stays put.
            compare(card.children[0].mapToItem(root, 0, 0), Qt.point(100, 100))
        }
    }
}
