pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Orvalo

// The Google calendars dialog of the page's menu: connects a Google
// account or, once one is linked, chooses which of its calendars the
// calendar shows and removes the link. It closes itself after a saved
// selection (the feed then brings the range's events again) and after
// "Desconectar".
Popup {
    id: dialog
    required property GoogleCalendarFeed feed
    x: (parent ? parent.width - width : 0) / 2
    y: (parent ? parent.height - height : 0) / 2
    width: Math.min(440, parent ? parent.width - 32 : 440)
    height: Math.min(implicitHeight, parent ? parent.height * 0.8 : implicitHeight)
    modal: true
    // Escape reaches it only with the focus.
    focus: true
    padding: 24
    closePolicy: form.saving || form.disconnecting ? Popup.NoAutoClose
        : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onAboutToShow: {
        made = true
        form.open()
    }
    onClosed: form.close()

    GoogleCalendarsForm {
        id: form
        feed: dialog.feed
        services: WindowServices
        onSaved: dialog.close()
        onDisconnected: dialog.close()
    }

    T.Overlay.modal: Rectangle { color: Theme.modalDim }
    background: Rectangle { radius: 16; color: Theme.panelRaised; border.color: Theme.separator }

    contentHeight: content.implicitHeight

    // Made the first time it opens: the page comes up without it.
    property bool made: false
    BoundLoader {
        id: content
        anchors.fill: parent
        active: dialog.made
        sourceComponent: form.linked ? chooser : connector
    }
    Component {
        id: connector
        GoogleConnectView {
            form: form
            onCloseRequested: dialog.close()
        }
    }
    Component {
        id: chooser
        GoogleCalendarsView {
            form: form
            onCloseRequested: dialog.close()
        }
    }
}
