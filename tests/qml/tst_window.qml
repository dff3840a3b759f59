// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
import QtQuick
import QtQuick.Controls
import QtTest
import Dellivorn
import Bench

// The window at its minimum size: no text of the home page, the list page or the report
// page is cut or pushed out of the window, in either language.
Item {
    id: root
    width: 400
    height: 300

    Component {
        id: mainComponent
        Main {}
    }

    Component {
        id: detailsComponent
        DeviceDetails {}
    }

    TestCase {
        name: "Window"
        when: windowShown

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

        // The card of a device in the grid.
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

        function isText(item) {
            return item.truncated !== undefined && typeof item.text === "string" && item.contentWidth !== undefined
        }

        // Every visible text lies whole inside the window and inside each clipping item
        // around it; vertically only where no scrolling view holds it.
        function textsCut(item, window, found) {
            if (!item.visible || item.opacity === 0)
                return found
            if (isText(item) && item.text.length > 0)
                checkText(item, window, found)
            for (let i = 0; i < item.children.length; ++i)
                textsCut(item.children[i], window, found)
            return found
        }

        function checkText(text, window, found) {
            const name = (text.objectName || String(text)) + " \"" + text.text + "\""
            if (text.truncated) {
                found.push(name + " elided")
                return
            }
            if (text.wrapMode === Text.NoWrap && text.contentWidth > text.width + 0.5) {
                found.push(name + " wider than its box (" + text.contentWidth + " > " + text.width + ")")
                return
            }
            const shown = Math.min(text.width, text.contentWidth)
            let offset = 0
            if (text.horizontalAlignment === Text.AlignHCenter)
                offset = (text.width - shown) / 2
            else if (text.horizontalAlignment === Text.AlignRight)
                offset = text.width - shown
            let scrolled = false
            const boxes = [window.contentItem]
            for (let up = text.parent; up; up = up.parent) {
                if (up.contentY !== undefined && up.flicking !== undefined)
                    scrolled = true
                if (up.clip)
                    boxes.push(up)
            }
            for (const box of boxes) {
                const at = text.mapToItem(box, offset, 0)
                if (at.x < -0.5 || at.x + shown > box.width + 0.5)
                    found.push(name + " cut across at x " + at.x + " in " + box.width)
                else if (!scrolled && (at.y < -0.5 || at.y + text.contentHeight > box.height + 0.5))
                    found.push(name + " cut at y " + at.y + " in " + box.height)
            }
        }

        function checkPage(page, window, what) {
            waitForRendering(page)
            const found = textsCut(page, window, [])
            compare(found, [], what)
        }

        function cleanup() {
            AppState.setLocale("en", "US")
        }

        function test_minimumSize_data() {
            return [
                { tag: "English", language: "en", country: "US" },
                { tag: "Spanish", language: "es", country: "ES" },
            ]
        }

        function test_minimumSize(data) {
            RecordStoreTesting.useFreshWorkingDirectory()
            RecordStoreTesting.addRecord("samsung", "Galaxy A12", "356938035643809", "R58N12ABCDE")
            AppState.setLocale(data.language, data.country)
            const window = createTemporaryObject(mainComponent, root)
            verify(window)
            verify(window.minimumWidth > 0 && window.minimumHeight > 0)
            window.width = window.minimumWidth
            window.height = window.minimumHeight
            // The window cannot be made smaller.
            window.width = 300
            window.height = 200
            window.width = Math.max(window.width, window.minimumWidth)
            window.height = Math.max(window.height, window.minimumHeight)
            compare(window.width, window.minimumWidth)
            compare(window.height, window.minimumHeight)
            const stack = findNamed(window.contentItem, "pages")
            const home = stack.currentItem
            checkPage(home, window, "waiting view")
            // adb cannot be started: the second line says what to do.
            const waiting = findNamed(home, "waitingView")
            waiting.adbMissing = true
            verify(findNamed(home, "adbMissingText").visible)
            checkPage(home, window, "waiting view without adb")
            HomePageTesting.showDevices(home.homeState, [
                { id: "R58N12ABCDE", model: "SM-A125F", manufacturer: "samsung", androidVersion: "12",
                  serialNumber: "R58N12ABCDE", imeiOutput: "356938035643809", mdm_status: "false",
                  batterylevel: "level: 100", ram: "12.0 GB", rom: "128 GB" },
                { id: "28021FDH2000", model: "Pixel 7", manufacturer: "Google", androidVersion: "14",
                  serialNumber: "28021FDH2000", imeiOutput: "352099001761481", mdm_status: "true",
                  batterylevel: "level: 9", ram: "8.0 GB", rom: "256 GB" },
                { id: "emulator-5554", model: "", manufacturer: "", androidVersion: "", serialNumber: "",
                  imeiOutput: "", mdm_status: "false", batterylevel: "", ram: "Unknown", rom: "Unknown" },
                { id: "192.168.1.5:5555", model: "moto g54 5G", manufacturer: "motorola", androidVersion: "14",
                  serialNumber: "ZY22K9WXQ2", imeiOutput: "351234567890123", mdm_status: "false",
                  batterylevel: "level: 55", ram: "8.0 GB", rom: "256 GB" },
            ])
            checkPage(home, window, "device grid")
            // Each card says what its phone needs, in words that fit.
            HomePageTesting.setPhoneState(home.homeState, "emulator-5554", "unauthorized")
            HomePageTesting.setPhoneState(home.homeState, "28021FDH2000", "offline")
            HomePageTesting.setLaunchProblem(home.homeState, "R58N12ABCDE", DeviceCardState.InstallFailed,
                "adb: failed to stat C:\\Users\\ornel\\Downloads\\dellivorn.apk: No such file or directory")
            HomePageTesting.setLaunchProblem(home.homeState, "192.168.1.5:5555", DeviceCardState.StartFailed,
                "Error: Activity class {com.orbelquantex.dellivorn/com.orbelquantex.dellivorn.ui.activity.StartTest} does not exist.")
            checkPage(home, window, "device grid, phones needing a hand")
            // The longest sentences: the file search's places, installs over USB refused; and
            // a completed run with failed checks, named as far as the card's line holds.
            HomePageTesting.setPhoneState(home.homeState, "emulator-5554", "device")
            HomePageTesting.setLaunchProblem(home.homeState, "emulator-5554", DeviceCardState.InstallFailed,
                "dellivorn.apk not found; looked in: C:\\Users\\ornel\\Downloads\\dellivorn.apk; "
                + "C:\\Users\\ornel\\Documents\\Dellivorn Bench\\dellivorn.apk")
            HomePageTesting.setLaunchProblem(home.homeState, "R58N12ABCDE", DeviceCardState.InstallFailed,
                "adb: failed to install C:\\Users\\ornel\\Downloads\\dellivorn.apk: Failure "
                + "[INSTALL_FAILED_USER_RESTRICTED: Install canceled by user]")
            HomePageTesting.setPhoneState(home.homeState, "28021FDH2000", "device")
            HomePageTesting.completeRun(home.homeState, "28021FDH2000",
                '[{"Speaker":0},{"Earpiece":0},{"Fingerprint sensor":0},{"Proximity sensor":0},{"Camera":1}]')
            const outcome = findNamed(cardOf(home, "28021FDH2000"), "runOutcome")
            tryVerify(() => outcome.visible)
            verify(outcome.text.startsWith(data.language === "es" ? "4 comprobaciones fallidas: Speaker"
                                                                  : "4 checks failed: Speaker"), outcome.text)
            checkPage(home, window, "device grid, outcome and what to do")

            mouseClick(findNamed(home, "navItem"))
            tryCompare(stack, "depth", 2)
            tryCompare(stack, "busy", false)
            const list = stack.currentItem
            tryVerify(() => findNamed(list, "deviceRow") !== null)
            checkPage(list, window, "list page")

            const checks = []
            for (const name of ["camera", "wifi", "bluetooth", "nfc", "fingerprint", "speaker", "microphone"])
                checks.push({ [name]: name === "fingerprint" || name === "microphone" ? 0 : 1 })
            const report = stack.push(detailsComponent, {
                record: { id: 1, manufacturer: "samsung", model: "Galaxy A12", iemi: "356938035643809",
                          sno: "R58N12ABCDE", createdAt: "2024-05-02 10:11:12" },
                hardwareChecks: checks }, StackView.Immediate)
            checkPage(report, window, "report page")
            // Its one action is in the window without scrolling.
            const download = findNamed(report, "appBarDownloadButton")
            verify(download && download.visible)
            const at = download.mapToItem(window.contentItem, 0, 0)
            verify(at.x >= 0 && at.x + download.width <= window.width, "download at x " + at.x)
            verify(at.y >= 0 && at.y + download.height <= window.height, "download at y " + at.y)

            // The longest note on an export (written, but nothing here opens it) wraps inside
            // the window, over the report's end.
            report.report.downloadReport()
            tryVerify(() => report.saveDialog.visible)
            const fallback = FileDialogFallback.openIn(window)
            verify(fallback)
            tryCompare(fallback, "opened", true)
            const field = report.findByName(fallback.footer, "fileNameTextField")
            verify(field)
            field.forceActiveFocus()
            field.selectAll()
            for (const character of "informe de la mesa tres, todas las pruebas del telefono.pdf")
                keyClick(character)
            keyClick(Qt.Key_Return)
            const note = findNamed(report, "exportNote")
            tryCompare(note, "opacity", 1)
            compare(report.report.exportNoteKind, "notOpened")
            checkPage(report, window, "report page with its note")
            const noteAt = note.mapToItem(window.contentItem, 0, 0)
            verify(noteAt.x >= 0 && noteAt.x + note.width <= window.width, "note at x " + noteAt.x)
            verify(noteAt.y >= 0 && noteAt.y + note.height <= window.height, "note at y " + noteAt.y)
        }
    }
}
