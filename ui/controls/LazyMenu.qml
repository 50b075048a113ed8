pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic

// A menu made the first time it opens. Rows of long lists each offer a few
// menus, and a category menu alone holds every category with its editor:
// built up front they cost far more than the rows themselves.
QtObject {
    id: lazy
    // A Popup, made with `host` as its parent.
    required property Component menu
    required property Item host
    property Popup instance: null
    readonly property bool opened: instance !== null && instance.opened
    // From open() on, before its opening transition ends.
    readonly property bool shown: instance !== null && instance.visible

    function open() {
        if (!lazy.instance)
            lazy.instance = lazy.menu.createObject(lazy.host) as Popup
        if (lazy.instance)
            lazy.instance.open()
    }
    function close() {
        if (lazy.instance)
            lazy.instance.close()
    }
    function toggle() {
        if (lazy.opened)
            lazy.close()
        else
            lazy.open()
    }
}
