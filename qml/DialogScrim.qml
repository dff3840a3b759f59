// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
import QtQuick

// What a modal dialog lays over the window behind it: a dim in both themes. Material's
// own overlay for the dark theme is a light grey that brightens a dark page instead.
Rectangle {
    objectName: "dialogScrim"
    color: Theme.dark ? "#99000000" : "#99303030"
}
