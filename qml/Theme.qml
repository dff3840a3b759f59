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
    readonly property alias onSecondary: textRoles.onSecondaryRole
    readonly property color error: blend(AppThemes.lightMode.error, AppThemes.darkMode.error)
    readonly property alias onError: textRoles.onErrorRole
    readonly property color surface: blend(AppThemes.lightMode.surface, AppThemes.darkMode.surface)
    readonly property alias onSurface: textRoles.onSurfaceRole
    readonly property color background: blend(AppThemes.lightMode.background, AppThemes.darkMode.background)
    readonly property alias onBackground: textRoles.onBackgroundRole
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

    // A declared property named on<X> beside a property <X> gets no value from its
    // initializer (it reads as a handler), so the on-colours live here behind aliases.
    QtObject {
        id: textRoles
        property color onPrimaryRole: theme.blend(AppThemes.lightMode.onPrimary, AppThemes.darkMode.onPrimary)
        property color onSecondaryRole: theme.blend(AppThemes.lightMode.onSecondary, AppThemes.darkMode.onSecondary)
        property color onErrorRole: theme.blend(AppThemes.lightMode.onError, AppThemes.darkMode.onError)
        property color onSurfaceRole: theme.blend(AppThemes.lightMode.onSurface, AppThemes.darkMode.onSurface)
        property color onBackgroundRole: theme.blend(AppThemes.lightMode.onBackground, AppThemes.darkMode.onBackground)
    }
}
