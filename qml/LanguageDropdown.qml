// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
import QtQuick
import QtQuick.Controls
import Bench

// Switches the interface between English and Spanish. It keeps no choice of its own: it
// always reads "Select Language".
ComboBox {
    id: dropdown

    // An entry was chosen; the page sets the app-wide locale.
    signal localeChange(string languageCode, string countryCode)

    readonly property var locales: [
        { label: "English", languageCode: "en", countryCode: "US" },
        { label: "Spanish", languageCode: "es", countryCode: "ES" }
    ]

    // Picks the entry at index, as a click in the menu does.
    function choose(index) {
        if (index >= 0 && index < locales.length)
            localeChange(locales[index].languageCode, locales[index].countryCode)
        currentIndex = -1
    }

    model: locales.map(entry => entry.label)
    currentIndex: -1
    displayText: "Select Language"
    flat: true
    font.family: Theme.fontFamily
    font.pixelSize: Theme.smallBodySize
    implicitWidth: 180

    onActivated: index => choose(index)

    // Its globe says what it is only to those who know the sign.
    hoverEnabled: true
    Accessible.name: AppState.chooseLanguage
    ToolTip.text: AppState.chooseLanguage
    ToolTip.visible: hovered && !popup.visible
    ToolTip.delay: 500

    contentItem: Text {
        leftPadding: 8
        rightPadding: dropdown.indicator.width + 8
        text: dropdown.displayText
        textFormat: Text.PlainText
        font: dropdown.font
        color: Theme.smallBodyColor
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    indicator: MaterialIcon {
        x: dropdown.width - width - 4
        y: (dropdown.height - height) / 2
        name: "language"
        color: Theme.primary
    }

    background: Item {
        implicitHeight: 40
        FocusRing { control: dropdown }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 2
            color: Theme.primary
        }
    }

    // Material's menu draws its background through a layer with a shader effect (its shadow),
    // which Qt Quick's software renderer cannot draw: on a PC without a usable GPU (a virtual
    // machine, a remote desktop session, Wine) the menu had no background, only the first
    // row's highlight. Plain rectangles draw the same with every renderer.
    popup.background: Item {
        objectName: "languageMenuBackground"
        // The shadow: a darker rim below the menu.
        Rectangle {
            y: 2
            width: parent.width
            height: parent.height
            radius: 2
            color: Theme.shadow
            opacity: 0.25
        }
        Rectangle {
            anchors.fill: parent
            radius: 2
            color: Theme.surface
            border.width: 1
            border.color: Theme.divider
        }
    }

    delegate: ItemDelegate {
        id: option
        required property string modelData
        width: dropdown.width
        contentItem: Text {
            text: option.modelData
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.smallBodySize
            color: Theme.smallBodyColor
            verticalAlignment: Text.AlignVCenter
        }
    }
}
