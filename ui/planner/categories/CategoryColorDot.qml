pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// A dot in a category's colour. With an identity it is a button that opens
// the ten swatches; choosing one recolours the category (or runs `colorAction`).
AbstractButton {
    id: dot
    property string categoryId
    property string name
    property string storedColor
    property CategoryActions actions
    property var colorAction: null
    property real size: 10
    property bool alignRight: false

    // The store's colour wins over the one handed in. The revision is read
    // in the condition so that the binding follows every category change
    // (a bare `void` read is compiled away, and its dependency with it).
    readonly property string currentColor: CalendarDataProvider.categoriesRevision < 0 ? ""
        : CalendarDataProvider.storedColor(dot.categoryId) || dot.storedColor
    readonly property paletteEntry entry: CategoryPalette.colorOf(categoryId, name, currentColor)

    enabled: categoryId !== ""
    implicitWidth: size + 8
    implicitHeight: size + 8
    focusPolicy: enabled ? Qt.StrongFocus : Qt.NoFocus
    hoverEnabled: enabled
    Accessible.role: enabled ? Accessible.Button : Accessible.Graphic
    Accessible.name: enabled ? "Mudar cor da categoria" : ""
    // Without a category it is only a mark beside the name that says it all:
    // a nameless button on the bus is worse than none.
    Accessible.ignored: !enabled
    Accessible.onPressAction: swatches.open()
    Keys.onReturnPressed: swatches.open()
    ToolTip.visible: hovered
    ToolTip.delay: 500
    ToolTip.text: "Mudar cor da categoria"
    onClicked: swatches.toggle()
    contentItem: Item {}
    background: Item {
        Rectangle {
            anchors.centerIn: parent
            width: dot.size
            height: dot.size
            radius: dot.size / 2
            color: dot.entry.solid
            border.color: dot.visualFocus || dot.hovered ? Theme.light : "transparent"
        }
    }

    LazyMenu {
        id: swatches
        host: dot
        menu: MenuPopup {
            x: dot.alignRight ? dot.width - width : 0
            width: 168
            padding: 8
            SwatchGrid {
                columns: 5
                current: dot.entry.name
                onPicked: (name) => {
                    swatches.close()
                    if (dot.colorAction)
                        dot.colorAction(name)
                    else if (dot.actions)
                        dot.actions.setColor(dot.categoryId, name)
                }
            }
        }
    }
}
