// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
pragma Singleton
import QtQuick
import Bench

// The theme in force, by role. A theme switch blends every colour from the old theme
// to the new one over 200 ms.
Item {
    id: theme

    readonly property bool dark: AppState.isDarkMode
    readonly property var current: dark ? AppThemes.darkMode : AppThemes.lightMode
    // 0 shows the light theme, 1 the dark one; in between while switching.
    property real mix: 0
    Component.onCompleted: mix = AppState.isDarkMode ? 1 : 0

    function blend(light, dark) {
        return Qt.rgba(light.r + (dark.r - light.r) * mix,
                       light.g + (dark.g - light.g) * mix,
                       light.b + (dark.b - light.b) * mix,
                       light.a + (dark.a - light.a) * mix)
    }

    readonly property color primary: blend(AppThemes.lightMode.primary, AppThemes.darkMode.primary)
    readonly property alias onPrimary: textRoles.onPrimaryRole
    readonly property color secondary: blend(AppThemes.lightMode.secondary, AppThemes.darkMode.secondary)
    readonly property color error: blend(AppThemes.lightMode.error, AppThemes.darkMode.error)
    readonly property color surface: blend(AppThemes.lightMode.surface, AppThemes.darkMode.surface)
    readonly property alias onSurface: textRoles.onSurfaceRole
    readonly property color background: blend(AppThemes.lightMode.background, AppThemes.darkMode.background)
    readonly property alias onBackground: textRoles.onBackgroundRole
    readonly property color pageBackground: blend(AppThemes.lightMode.pageBackground, AppThemes.darkMode.pageBackground)
    readonly property color appBarIcon: blend(AppThemes.lightMode.appBarIcon, AppThemes.darkMode.appBarIcon)
    readonly property color largeTitleColor: blend(AppThemes.lightMode.largeTitleColor, AppThemes.darkMode.largeTitleColor)
    readonly property color mediumTitleColor: blend(AppThemes.lightMode.mediumTitleColor, AppThemes.darkMode.mediumTitleColor)
    readonly property color smallBodyColor: blend(AppThemes.lightMode.smallBodyColor, AppThemes.darkMode.smallBodyColor)
    readonly property color shadow: "#000000"
    readonly property color divider: dark ? "#1fffffff" : "#1f000000"

    readonly property string fontFamily: current.fontFamily
    readonly property int largeTitleSize: current.largeTitleSize
    readonly property int mediumTitleSize: current.mediumTitleSize
    readonly property int mediumBodySize: current.mediumBodySize
    readonly property int smallBodySize: current.smallBodySize

    // The text roles and colour roles by the names the report model gives them
    // (DeviceReport's textStyle and colorRole), so page and PDF read one table.
    function textSize(style) {
        switch (style) {
        case "largeTitle": return largeTitleSize
        case "mediumTitle": return mediumTitleSize
        case "mediumBody": return mediumBodySize
        case "smallBody": return smallBodySize
        }
        return mediumBodySize
    }
    // Of the four text roles only the medium title is bold.
    function textBold(style) {
        return style === "mediumTitle"
    }
    function roleColor(role) {
        switch (role) {
        case "primary": return primary
        case "onPrimary": return onPrimary
        case "secondary": return secondary
        case "error": return error
        case "surface": return surface
        case "onSurface": return onSurface
        case "background": return background
        case "onBackground": return onBackground
        }
        return onSurface
    }

    NumberAnimation {
        id: switchAnimation
        target: theme
        property: "mix"
        duration: 200
    }

    Connections {
        target: AppState
        function onThemeChanged() {
            switchAnimation.stop()
            switchAnimation.from = theme.mix
            switchAnimation.to = AppState.isDarkMode ? 1 : 0
            switchAnimation.start()
        }
    }

    // A declared property named on<X> beside a property <X> gets no value from its
    // initializer (it reads as a handler), so the on-colours live here behind aliases.
    QtObject {
        id: textRoles
        property color onPrimaryRole: theme.blend(AppThemes.lightMode.onPrimary, AppThemes.darkMode.onPrimary)
        property color onSurfaceRole: theme.blend(AppThemes.lightMode.onSurface, AppThemes.darkMode.onSurface)
        property color onBackgroundRole: theme.blend(AppThemes.lightMode.onBackground, AppThemes.darkMode.onBackground)
    }
}
