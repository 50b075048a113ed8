pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// The end of "Sem data": "Nova tarefa", or its form while it is open.
Item {
    id: footer
    required property TaskListController controller
    required property CategoryActions categories
    implicitHeight: Math.max(32, content.implicitHeight + 16)

    Column {
        id: content
        x: 20
        y: 8
        width: parent.width - 40
        TextButton {
            visible: !footer.controller.formOpen
            text: "+ Nova tarefa"
            tooltip: "Criar nova tarefa"
            textColor: Theme.focus
            onClicked: footer.controller.openForm()
        }
        BoundLoader {
            width: parent.width
            fill: false
            active: footer.controller.formOpen
            sourceComponent: form
        }
    }
    Component {
        id: form
        NewTaskEntry {
            controller: footer.controller
            categories: footer.categories
            showCategory: true
            showCancel: true
        }
    }
}
