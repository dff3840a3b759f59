// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
import QtQuick
import Qt5Compat.GraphicalEffects
import Bench

// A summary tile: a phone icon, a title and a figure on a colour picked by its key.
// It grows a little about its top-left corner while the pointer is over it.
Item {
    id: card

    required property string title
    required property string colorName
    required property string value
    readonly property bool isHovered: hover.hovered
    readonly property alias tileScale: tile.scale

    implicitHeight: content.implicitHeight + 32

    // Read as one: its title and its figure.
    Accessible.role: Accessible.StaticText
    Accessible.name: title + ": " + value

    Item {
        id: tile
        objectName: "tile"
        readonly property alias color: face.color
        width: card.width
        height: card.height
        transformOrigin: Item.TopLeft
        scale: card.isHovered ? 0.9 : 0.87
        // Starts from the scale on screen, so a quick in-and-out reverses without a jump.
        Behavior on scale {
            NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
        }

        // Raised by 4: a soft shadow beneath, a little lower than the face.
        RectangularGlow {
            anchors.fill: face
            anchors.topMargin: 3
            anchors.bottomMargin: -3
            glowRadius: 6
            spread: 0.05
            cornerRadius: face.radius + glowRadius
            color: "#40000000"
        }
        Rectangle {
            id: face
            anchors.fill: parent
            radius: 8
            color: CardFStyle.color(card.colorName)
        }

        Column {
            id: content
            anchors.fill: parent
            anchors.margins: 16

            MaterialIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "smartphone"
                size: 30
                color: "white"
            }
            Item { width: 1; height: 6 }
            Text {
                objectName: "title"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: card.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: Font.Bold
                color: "white"
            }
            Item { width: 1; height: 8 }
            Text {
                objectName: "value"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: card.value
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 14
                color: Qt.rgba(1, 1, 1, 0.7)
            }
        }
    }

    HoverHandler { id: hover }
}
