// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Bench

// The application root: one window with a stack of pages, the home page at the bottom.
ApplicationWindow {
    id: window
    // 1280 x 800, or as much of a smaller screen as it has room for (taskbar excluded),
    // centred on it; once the window manager has framed the window it is placed again with
    // its frame (WindowPlacement).
    x: WindowPlacement.initialGeometry.x
    y: WindowPlacement.initialGeometry.y
    width: WindowPlacement.initialGeometry.width
    height: WindowPlacement.initialGeometry.height
    // The smallest size at which no text of the home page (three card columns' worth of
    // panel and app bar), the list page (its app bar, four summary cards and the row
    // actions) or the report page is cut: 960 x 600, or the screen's room where it is smaller.
    minimumWidth: WindowPlacement.minimumSize.width
    minimumHeight: WindowPlacement.minimumSize.height
    visible: true
    Component.onCompleted: WindowPlacement.keepOnScreen(window)
    title: "Dellivorn Bench"

    Material.theme: AppState.isDarkMode ? Material.Dark : Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    color: Theme.pageBackground

    StackView {
        id: pages
        objectName: "pages"
        anchors.fill: parent
        // The bench follows the phones from the moment the window is up.
        initialItem: MyHomePage {
            Component.onCompleted: homeState.start()
        }
    }
}
