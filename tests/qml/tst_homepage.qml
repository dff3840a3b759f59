// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
import QtQuick
import QtQuick.Controls
import QtTest
import Dellivorn
import Bench

// TestCase itself is invisible, so the pages are built inside this item.
Item {
    id: root
    width: 1280
    height: 800

    TestCase {
        id: testCase
        name: "HomePage"
        when: windowShown

        Component {
            id: pageComponent
            MyHomePage {}
        }

        function findNamed(item, name) {
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findNamed(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        // The card of a device, once the grid has made it.
        function cardOf(item, id) {
            if (item.cardState !== undefined && item.cardState && item.cardState.deviceId === id)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = cardOf(item.children[i], id)
                if (found)
                    return found
            }
            return null
        }

        function outcomeOf(page, id) {
            let card = null
            tryVerify(() => (card = cardOf(page, id)) !== null)
            return findNamed(card, "runOutcome")
        }

        Component {
            id: stackComponent
            StackView {
                width: 1000
                height: 800
                initialItem: MyHomePage {}
            }
        }

        function makePage(pageWidth) {
            const page = createTemporaryObject(pageComponent, root, { width: pageWidth, height: 800 })
            verify(page)
            return page
        }

        function cleanup() {
            AppState.setLocale("en", "US")
        }

        function test_columns_data() {
            return [
                { tag: "599 wide", width: 599, columns: 1 },
                { tag: "600 wide", width: 600, columns: 2 },
                { tag: "1199 wide", width: 1199, columns: 2 },
                { tag: "1200 wide", width: 1200, columns: 3 },
            ]
        }

        function test_columns(data) {
            const page = makePage(data.width)
            compare(page.columns, data.columns)
            HomePageTesting.showDevices(page.homeState, [{ id: "QML-A", model: "A" },
                                                         { id: "QML-B", model: "B" },
                                                         { id: "QML-C", model: "C" }])
            const grid = findNamed(page, "deviceGrid")
            verify(grid)
            // The grid's extra 16 (the spacing after the last column) falls outside the box.
            fuzzyCompare(grid.cellWidth, (0.75 * data.width + 16) / data.columns, 0.01)
            fuzzyCompare((grid.cellWidth - 16) / (grid.cellHeight - 20), 0.65, 0.001)
        }

        function test_waitingViewUntilADeviceIsShown() {
            const page = makePage(1000)
            const waiting = findNamed(page, "waitingView")
            const gridView = findNamed(page, "deviceGridView")
            verify(waiting.visible)
            verify(!gridView.visible)
            HomePageTesting.showDevices(page.homeState, [{ id: "QML-1", model: "Pixel" }])
            verify(!waiting.visible)
            verify(gridView.visible)
            compare(findNamed(page, "deviceGrid").count, 1)
            HomePageTesting.showDevices(page.homeState, [])
            verify(waiting.visible)
        }

        function test_texts_data() {
            return [
                { tag: "English", language: "en", country: "US", heading: "Connected Devices",
                  waiting: "Waiting for device to be connected...", entry: "completed" },
                { tag: "Spanish", language: "es", country: "ES", heading: "Dispositivos conectados",
                  waiting: "Esperando a que se conecte el dispositivo...", entry: "terminado" },
            ]
        }

        function test_texts(data) {
            const page = makePage(1000)
            HomePageTesting.showDevices(page.homeState, [{ id: "QML-1" }])
            const dropdown = findNamed(page.header, "languageDropdown")
            verify(dropdown)
            // Choosing an entry goes through the selector, as a click in its menu does.
            dropdown.choose(data.tag === "Spanish" ? 1 : 0)
            compare(findNamed(page, "heading").text, data.heading)
            compare(findNamed(page, "waitingText").text, data.waiting)
            compare(findNamed(page, "navLabel").text, data.entry)
            compare(findNamed(page, "headerLabel").text, "Kestro")
            compare(dropdown.displayText, "Select Language")
            compare(AppState.languageCode, data.language)
            compare(AppState.countryCode, data.country)
        }

        function test_themeButtonFlipsTheTheme() {
            const page = makePage(1000)
            const button = findNamed(page.header, "themeButton")
            const before = AppState.isDarkMode
            button.clicked()
            compare(AppState.isDarkMode, !before)
            button.clicked()
            compare(AppState.isDarkMode, before)
        }

        // Text on the background and icons on the primary colour follow the theme.
        function test_themeColours_data() {
            return [
                { tag: "light", dark: false, onBackground: "#000000", onPrimary: "#ffffff", appBar: "#e8f5e9" },
                { tag: "dark", dark: true, onBackground: "#ffffff", onPrimary: "#000000", appBar: "#303030" },
            ]
        }

        function test_themeColours(data) {
            const page = makePage(1000)
            if (AppState.isDarkMode !== data.dark)
                AppState.toggleTheme()
            const waitingText = findNamed(page, "waitingText")
            const headerIcon = findNamed(page, "headerIcon")
            tryVerify(() => Qt.colorEqual(waitingText.color, data.onBackground), 2000,
                      "waiting text " + waitingText.color)
            tryVerify(() => Qt.colorEqual(headerIcon.color, data.onPrimary), 2000,
                      "header icon " + headerIcon.color)
            // The home page's app bar is in the theme's background colour.
            tryVerify(() => Qt.colorEqual(page.header.background.color, data.appBar), 2000,
                      "app bar " + page.header.background.color)
            if (AppState.isDarkMode)
                AppState.toggleTheme()
        }

        // Half way through a switch every colour stands half way, the panel's texts too.
        function test_themeSwitchBlendsThePanelTexts() {
            const page = makePage(1000)
            verify(!AppState.isDarkMode)
            const before = Theme.mix
            Theme.mix = 0.5
            const label = findNamed(page, "navLabel")
            const waitingText = findNamed(page, "waitingText")
            fuzzyCompare(waitingText.color.r, 0.5, 0.01)
            fuzzyCompare(label.color.r, 0.5, 0.01)
            fuzzyCompare(findNamed(page, "headerLabel").color.r, 0.5, 0.01)
            Theme.mix = before
        }

        // The MDM, battery and RAM columns of a card stand evenly spaced across it.
        function test_cardFiguresEvenlySpaced_data() {
            return [
                { tag: "one column", width: 599 },
                { tag: "three columns", width: 1400 },
            ]
        }

        function test_cardFiguresEvenlySpaced(data) {
            const page = makePage(data.width)
            HomePageTesting.showDevices(page.homeState, [{ id: "QML-1", model: "Pixel", manufacturer: "Google",
                                                           mdm_status: "true", batterylevel: "level: 87",
                                                           ram: "8.0 GB" }])
            let row = null
            tryVerify(() => (row = findNamed(page, "figuresRow")) !== null)
            waitForRendering(page)
            const columns = []
            for (let i = 0; i < row.children.length; ++i)
                if (row.children[i].children.length > 0)
                    columns.push(row.children[i])
            compare(columns.length, 3)
            const gaps = [columns[0].x,
                          columns[1].x - columns[0].x - columns[0].width,
                          columns[2].x - columns[1].x - columns[1].width,
                          row.width - columns[2].x - columns[2].width]
            verify(gaps[0] > 0, "gaps " + gaps)
            for (let g = 1; g < gaps.length; ++g)
                fuzzyCompare(gaps[g], gaps[0], 1, "gaps " + gaps)
        }

        // The grid's bar stands inside the box, shown while the cards do not all fit.
        function test_gridScrollBarShownWhileTheGridScrolls_data() {
            return [
                { tag: "light, fits", dark: false, devices: 3, shown: false },
                { tag: "light, scrolls", dark: false, devices: 4, shown: true },
                { tag: "dark, scrolls", dark: true, devices: 8, shown: true },
            ]
        }

        function test_gridScrollBarShownWhileTheGridScrolls(data) {
            if (AppState.isDarkMode !== data.dark)
                AppState.toggleTheme()
            const page = makePage(1280)
            const devices = []
            for (let i = 0; i < data.devices; ++i)
                devices.push({ id: "QML-" + i })
            HomePageTesting.showDevices(page.homeState, devices)
            const grid = findNamed(page, "deviceGrid")
            const bar = grid.ScrollBar.vertical
            const box = findNamed(page, "deviceGrid").parent
            waitForRendering(page)
            compare(grid.contentHeight > grid.height, data.shown)
            tryCompare(bar.contentItem, "opacity", data.shown ? 1 : 0)
            if (data.shown) {
                verify(bar.visible)
                // Beside the box, not under its clip, and inside the page.
                const at = bar.mapToItem(box, 0, 0)
                verify(at.x >= box.width, "bar at " + at.x + " beside " + box.width)
                verify(bar.mapToItem(page, 0, 0).x + bar.width <= page.width)
                for (let up = bar.parent; up && up !== page; up = up.parent)
                    verify(!up.clip || up.objectName === "deviceGridView", "clipped by " + up)
                verify(bar.height > 0 && bar.size < 1)
                // The handle stands out from the box in either theme.
                verify(!Qt.colorEqual(bar.contentItem.color, box.color))
            }
            if (AppState.isDarkMode)
                AppState.toggleTheme()
        }

        // The entry opens the device list on top; closing it shows the same home page again.
        function test_navigationOpensTheDeviceList() {
            RecordStoreTesting.useFreshWorkingDirectory()
            const stack = createTemporaryObject(stackComponent, root)
            const home = stack.currentItem
            HomePageTesting.showDevices(home.homeState, [{ id: "QML-1" }])
            const entry = findNamed(home, "navItem")
            waitForRendering(stack)
            mouseClick(entry)
            tryCompare(stack, "depth", 2)
            verify(String(stack.currentItem).startsWith("DeviceListPage"), String(stack.currentItem))
            tryCompare(stack, "busy", false)
            stack.pop()
            // Back on a page with nothing to scroll, its scroll bar does not show, not even
            // for a moment.
            const bars = [findNamed(home, "pageScrollBar")]
            compare(bars[0].policy, ScrollBar.AlwaysOff)
            let shown = 0
            for (let i = 0; i < 40; ++i) {
                for (const bar of bars)
                    shown = Math.max(shown, bar.visible ? bar.contentItem.opacity : 0)
                wait(20)
            }
            compare(shown, 0)
            tryCompare(stack, "busy", false)
            compare(stack.currentItem, home)
            compare(home.homeState.devices.count, 1)
        }

        function test_navigationGlowFollowsHover() {
            const page = makePage(1000)
            const navigation = findNamed(page, "sideNavigation")
            const entry = findNamed(navigation, "navItem")
            const icon = findNamed(navigation, "navIcon")
            verify(!navigation.isHovered)
            verify(!icon.layer.enabled)
            waitForRendering(page)
            mouseMove(entry, entry.width / 2, entry.height / 2)
            tryVerify(() => navigation.isHovered)
            verify(icon.layer.enabled)
            mouseMove(page, page.width - 5, page.height - 5)
            tryVerify(() => !navigation.isHovered)
            verify(!icon.layer.enabled)
        }

        // While adb cannot be started nothing is being waited for: a warning sign stands in
        // place of the spinner and the adb line takes the theme's error colour; the waiting
        // text stays. Once tracking starts the view is as before.
        function test_waitingViewWithoutAdb_data() {
            return [
                { tag: "light", dark: false, error: "#f44336" },
                { tag: "dark", dark: true, error: "#ff5252" },
            ]
        }

        function test_waitingViewWithoutAdb(data) {
            if (AppState.isDarkMode !== data.dark)
                AppState.toggleTheme()
            tryCompare(Theme, "mix", data.dark ? 1 : 0)
            const page = makePage(1000)
            const waiting = findNamed(page, "waitingView")
            const spinner = findNamed(waiting, "spinner")
            const icon = findNamed(waiting, "adbMissingIcon")
            const adbText = findNamed(waiting, "adbMissingText")
            verify(spinner.visible)
            verify(!icon.visible)
            verify(!adbText.visible)
            const turnedTo = spinner.rotation
            waiting.adbMissing = true
            verify(!spinner.visible)
            verify(icon.visible)
            compare(icon.text, "warning")
            compare(icon.color.toString(), data.error)
            verify(adbText.visible)
            compare(adbText.color.toString(), data.error)
            compare(findNamed(waiting, "waitingText").text, "Waiting for device to be connected...")
            // The hidden spinner does not turn (each turn redraws the window).
            const stopped = spinner.rotation
            wait(300)
            compare(spinner.rotation, stopped)
            waiting.adbMissing = false
            verify(spinner.visible)
            verify(!icon.visible)
            verify(!adbText.visible)
            tryVerify(() => spinner.rotation !== stopped)
            if (AppState.isDarkMode)
                AppState.toggleTheme()
        }

        // The buttons that show only an icon say what they do, to the pointer resting on them
        // and to a screen reader, in the language chosen.
        function test_iconButtonsNamed_data() {
            return [
                { tag: "English", language: "en", country: "US", theme: "Switch between light and dark theme",
                  language_: "Choose the language" },
                { tag: "Spanish", language: "es", country: "ES", theme: "Cambiar entre tema claro y oscuro",
                  language_: "Elegir el idioma" },
            ]
        }

        function test_iconButtonsNamed(data) {
            AppState.setLocale(data.language, data.country)
            const page = makePage(1000)
            const themeButton = findNamed(page.header, "themeButton")
            const dropdown = findNamed(page.header, "languageDropdown")
            compare(themeButton.Accessible.name, data.theme)
            compare(themeButton.ToolTip.text, data.theme)
            compare(dropdown.Accessible.name, data.language_)
            compare(dropdown.ToolTip.text, data.language_)
        }

        // (Driven by synthetic pointer moves.)
        function test_iconButtonTooltipsOnHover() {
            const page = makePage(1000)
            const themeButton = findNamed(page.header, "themeButton")
            const dropdown = findNamed(page.header, "languageDropdown")
            waitForRendering(page)
            verify(!themeButton.ToolTip.visible)
            mouseMove(themeButton, themeButton.width / 2, themeButton.height / 2)
            tryVerify(() => themeButton.ToolTip.visible, 3000)
            mouseMove(dropdown, dropdown.width / 2, dropdown.height / 2)
            tryVerify(() => dropdown.ToolTip.visible, 3000)
            verify(!themeButton.ToolTip.visible)
            mouseMove(page, 5, page.height - 5)
        }

        // A complete card says how the run went, under "Testing complete", in the status
        // colours of the report.
        function test_completeCardSaysTheOutcome_data() {
            return [
                { tag: "all passed", language: "en", country: "US", results: '[{"Speaker":1},{"NFC":-1},{"IR":-2}]',
                  text: "All checks passed", colour: "#4caf50" },
                { tag: "two failed", language: "en", country: "US",
                  results: '[{"Speaker":1},{"Earpiece":0},{"Fingerprint":"0"},{"NFC":-1}]',
                  text: "2 checks failed: Earpiece, Fingerprint", colour: "#f44336" },
                { tag: "Spanish", language: "es", country: "ES", results: '[{"Speaker":0}]',
                  text: "1 comprobación fallida: Speaker", colour: "#f44336" },
                { tag: "todas superadas", language: "es", country: "ES", results: '[{"Speaker":1}]',
                  text: "Todas las comprobaciones superadas", colour: "#4caf50" },
            ]
        }

        function test_completeCardSaysTheOutcome(data) {
            RecordStoreTesting.useFreshWorkingDirectory()
            AppState.setLocale(data.language, data.country)
            const page = makePage(1000)
            HomePageTesting.showDevices(page.homeState, [{ id: "QML-OUTCOME", model: "Pixel" }])
            const outcome = outcomeOf(page, "QML-OUTCOME")
            verify(outcome)
            verify(!outcome.visible)
            HomePageTesting.completeRun(page.homeState, "QML-OUTCOME", data.results)
            tryVerify(() => outcome.visible)
            compare(outcome.text, data.text)
            compare(outcome.color.toString(), data.colour)
            compare(outcome.textFormat, Text.PlainText)
            verify(!outcome.truncated)
        }

        // Many failures: the names that fit the card's line, then how many more.
        function test_outcomeNamesAsManyAsFit() {
            RecordStoreTesting.useFreshWorkingDirectory()
            const page = makePage(1000)
            HomePageTesting.showDevices(page.homeState, [{ id: "QML-MANY", model: "Pixel" }])
            const results = []
            for (let i = 0; i < 12; ++i)
                results.push({ ["Check number " + i]: 0 })
            const outcome = outcomeOf(page, "QML-MANY")
            HomePageTesting.completeRun(page.homeState, "QML-MANY", JSON.stringify(results))
            tryVerify(() => outcome.visible)
            // Two lines at most, each within the card.
            verify(outcome.lineCount <= 2, outcome.lineCount)
            const match = /^12 checks failed: (.*) \+ (\d+) more$/.exec(outcome.text)
            verify(match, outcome.text)
            const names = match[1].split(", ")
            verify(names.length >= 1)
            compare(names[0], "Check number 0")
            compare(names.length + Number(match[2]), 12)
            verify(outcome.contentWidth <= outcome.width)
            verify(!outcome.truncated)
        }
    }
}
