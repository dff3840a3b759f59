// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Bench

// The application root: one window with a stack of pages, the home page at the bottom.
ApplicationWindow {
    id: window
    width: 1280
    height: 800
    // The smallest size at which no text of the home page (three card columns' worth of
    // panel and app bar), the list page (its app bar, four summary cards and the row
    // actions) or the report page is cut.
    minimumWidth: 960
    minimumHeight: 600
    visible: true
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
