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
    readonly property color onPrimary: blend(AppThemes.lightMode.onPrimary, AppThemes.darkMode.onPrimary)
    readonly property color secondary: blend(AppThemes.lightMode.secondary, AppThemes.darkMode.secondary)
    readonly property color onSecondary: blend(AppThemes.lightMode.onSecondary, AppThemes.darkMode.onSecondary)
    readonly property color error: blend(AppThemes.lightMode.error, AppThemes.darkMode.error)
    readonly property color onError: blend(AppThemes.lightMode.onError, AppThemes.darkMode.onError)
    readonly property color surface: blend(AppThemes.lightMode.surface, AppThemes.darkMode.surface)
    readonly property color onSurface: blend(AppThemes.lightMode.onSurface, AppThemes.darkMode.onSurface)
    readonly property color background: blend(AppThemes.lightMode.background, AppThemes.darkMode.background)
    readonly property color onBackground: blend(AppThemes.lightMode.onBackground, AppThemes.darkMode.onBackground)
    readonly property color pageBackground: blend(AppThemes.lightMode.pageBackground, AppThemes.darkMode.pageBackground)
    readonly property color appBarBackground: blend(AppThemes.lightMode.appBarBackground, AppThemes.darkMode.appBarBackground)
    readonly property color appBarIcon: blend(AppThemes.lightMode.appBarIcon, AppThemes.darkMode.appBarIcon)
    readonly property color appBarTitle: blend(AppThemes.lightMode.appBarTitleColor, AppThemes.darkMode.appBarTitleColor)
    readonly property color drawerBackground: blend(AppThemes.lightMode.drawerBackground, AppThemes.darkMode.drawerBackground)
    readonly property color largeTitleColor: blend(AppThemes.lightMode.largeTitleColor, AppThemes.darkMode.largeTitleColor)
    readonly property color mediumTitleColor: blend(AppThemes.lightMode.mediumTitleColor, AppThemes.darkMode.mediumTitleColor)
    readonly property color mediumBodyColor: blend(AppThemes.lightMode.mediumBodyColor, AppThemes.darkMode.mediumBodyColor)
    readonly property color smallBodyColor: blend(AppThemes.lightMode.smallBodyColor, AppThemes.darkMode.smallBodyColor)
    readonly property color shadow: "#000000"
    readonly property color divider: dark ? "#1fffffff" : "#1f000000"

    readonly property string fontFamily: current.fontFamily
    readonly property int appBarTitleSize: current.appBarTitleSize
    readonly property int largeTitleSize: current.largeTitleSize
    readonly property int mediumTitleSize: current.mediumTitleSize
    readonly property int mediumBodySize: current.mediumBodySize
    readonly property int smallBodySize: current.smallBodySize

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
}
