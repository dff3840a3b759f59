// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
import QtQuick
import QtTest
import Dellivorn
import Bench

// The window on the screen the run was given (the offscreen platform's configuration): whole
// on the screen, frame included, never larger than its area, 1280 x 800 where there is room.
Item {
    id: root
    width: 400
    height: 300

    Component {
        id: mainComponent
        Main {}
    }

    TestCase {
        name: "SmallScreen"
        when: windowShown

        // Where the window must end up on each screen the runs give (the offscreen screens
        // have no taskbar: the available area is the whole screen).
        readonly property var placements: ({
            // The pages' own runs: room for 1280 x 800 and the frame, centred.
            "1920x1080": { x: 320, y: 140, width: 1280, height: 800, minimumWidth: 960, minimumHeight: 600 },
            // A frame of 2 on every side: placed again once framed, minimum height down to the room.
            "1024x560": { x: 2, y: 2, width: 1020, height: 556, minimumWidth: 960, minimumHeight: 556 },
            // The common laptop, no frame: as high as the screen, 1280 wide, centred.
            "1366x768": { x: 43, y: 0, width: 1280, height: 768, minimumWidth: 960, minimumHeight: 600 }
        })

        function test_windowFitsTheScreen() {
            RecordStoreTesting.useFreshWorkingDirectory()
            const window = createTemporaryObject(mainComponent, root)
            verify(window)
            const screen = window.screen
            const expected = placements[screen.width + "x" + screen.height]
            if (!expected)
                skip("no placement listed for a screen of " + screen.width + " x " + screen.height)
            tryCompare(window, "width", expected.width)
            tryCompare(window, "height", expected.height)
            tryCompare(window, "x", expected.x)
            compare(window.y, expected.y)
            compare(window.minimumWidth, expected.minimumWidth)
            compare(window.minimumHeight, expected.minimumHeight)
            const frame = HomePageTesting.frameGeometry(window)
            verify(frame.x >= 0 && frame.y >= 0 && frame.x + frame.width <= screen.width
                   && frame.y + frame.height <= screen.height,
                   "frame " + frame + " on " + screen.width + " x " + screen.height)
        }
    }
}
