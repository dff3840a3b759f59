// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
import QtQuick
import QtQuick.Templates as T

// Where the keyboard is, on a control whose own look shows it too faintly (an icon button's
// ripple, a flat box): a ring around the control while it has the keyboard's focus. Placed
// inside the control; give it a border colour that stands out on what is behind the control.
Rectangle {
    id: ring

    required property T.Control control

    anchors.fill: parent
    radius: 8
    color: "transparent"
    border.width: 2
    border.color: Theme.primary
    visible: control.visualFocus
}
