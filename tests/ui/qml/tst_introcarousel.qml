import QtQuick
import QtTest
import Orvalo

// The introduction's buttons and keys, its scenes' clock, and the seen
// marker behind it.
Item {
    id: root
    width: 900
    height: 800

    Component {
        id: carouselComponent
        IntroCarousel { anchors.fill: parent }
    }
    Component {
        id: gateComponent
        IntroCarouselGate { onboarded: true }
    }
    Component {
        id: spyComponent
        SignalSpy { signalName: "done" }
    }

    Window {
        id: second
        width: 700; height: 700
        IntroCarousel { id: shownElsewhere; anchors.fill: parent }
    }

    TestCase {
        name: "IntroCarousel"
        when: windowShown

        function open() {
            const carousel = createTemporaryObject(carouselComponent, root)
            const spy = createTemporaryObject(spyComponent, root, { target: carousel })
            return { carousel: carousel, spy: spy }
        }
        function part(carousel, name) { return findChild(carousel, name) }
        function scene(carousel) { return part(carousel, "introScene").item }

        function test_nextThenUnderstood() {
            const { carousel, spy } = open()
            const next = part(carousel, "introNext")
            compare(part(carousel, "introTitle").text, "Alterne entre visão de Lista e calendário")
            compare(part(carousel, "introBody").text,
                    "Os botões ficam no topo da tela, ao lado do seletor de quantos dias você quer enxergar de uma vez.")
            compare(next.text, "Próximo")
            verify(part(carousel, "introSkip").visible)
            compare(part(carousel, "introDots").Accessible.name, "1 de 2")
            const first = scene(carousel)
            tryVerify(() => first.frame > 0)

            mouseClick(next)
            compare(part(carousel, "introTitle").text, "Aperte o play na tarefa para abrir o timer")
            compare(next.text, "Entendi")
            verify(!part(carousel, "introSkip").visible)
            compare(part(carousel, "introDots").Accessible.name, "2 de 2")
            compare(part(carousel, "introCard").Accessible.name, "Aperte o play na tarefa para abrir o timer")
            // The second slide's own scene, from its first frame.
            verify(scene(carousel) !== first)
            compare(scene(carousel).frame, 0)
            compare(spy.count, 0)

            mouseClick(next)
            compare(spy.count, 1)
        }

        function test_skip() {
            const { carousel, spy } = open()
            mouseClick(part(carousel, "introSkip"))
            compare(spy.count, 1)
        }

        function test_keyboard() {
            const { carousel, spy } = open()
            const next = part(carousel, "introNext")
            tryVerify(() => next.activeFocus)
            keyClick(Qt.Key_Right)
            compare(next.text, "Entendi")
            keyClick(Qt.Key_Right)
            compare(next.text, "Entendi")
            keyClick(Qt.Key_Left)
            compare(next.text, "Próximo")
            // Escape does not end it; Enter presses the focused button.
            keyClick(Qt.Key_Escape)
            compare(spy.count, 0)
            keyClick(Qt.Key_Return)
            compare(next.text, "Entendi")
            verify(next.activeFocus)
            keyClick(Qt.Key_Return)
            compare(spy.count, 1)
        }

        function test_pressActionOnTheBus() {
            const { carousel, spy } = open()
            const skip = part(carousel, "introSkip")
            compare(skip.Accessible.role, Accessible.Button)
            compare(skip.Accessible.name, "Pular")
            skip.Accessible.pressAction()
            compare(spy.count, 1)
        }

        function test_sceneStopsWhenNotShown() {
            second.show()
            const playing = () => scene(shownElsewhere).playing
            tryVerify(playing)
            second.hide()
            tryVerify(() => !playing())
            second.show()
            tryVerify(playing)
            shownElsewhere.visible = false
            verify(!playing())
            const frame = scene(shownElsewhere).frame
            wait(150)
            compare(scene(shownElsewhere).frame, frame)
            second.hide()
        }

        function test_markerWrittenOnDone() {
            const userId = "qml-user-" + Date.now()
            const gate = createTemporaryObject(gateComponent, root, { userId: userId })
            verify(gate.shown)
            const { carousel, spy } = open()
            carousel.done.connect(gate.finish)
            mouseClick(part(carousel, "introSkip"))
            verify(!gate.shown)
            // Shown again for the same user, the page does not open it by itself.
            const again = createTemporaryObject(gateComponent, root, { userId: userId })
            verify(!again.shown)
            again.replay()
            verify(again.shown)
        }
    }
}
