import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Bench

// The application root: one window with a stack of pages, the home page at the bottom.
ApplicationWindow {
    id: window
    width: 1280
    height: 800
    visible: true
    title: "Dellivorn Bench"

    Material.theme: AppState.isDarkMode ? Material.Dark : Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    color: Theme.pageBackground

    StackView {
        id: pages
        anchors.fill: parent
        initialItem: MyHomePage {}
    }
}
