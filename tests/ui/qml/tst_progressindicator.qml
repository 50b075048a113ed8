import QtQuick
import QtTest
import Orvalo

Item {
    width: 400
    height: 100

    OnboardingFlow { id: flow }
    ProgressIndicator { id: bars; flow: flow; y: 40 }

    TestCase {
        name: "ProgressIndicator"
        when: windowShown

        function bar(index) {
            for (let i = 0; i < bars.children.length; ++i) {
                const child = bars.children[i]
                if (child.index === index && child.Accessible.name === "Passo " + (index + 1))
                    return child
            }
            return null
        }

        function test_barsShowTheStepAndLeadBack() {
            flow.start(OnboardingFlow.Day)
            tryCompare(bar(2), "width", 44)
            compare(bar(0).width, 34)
            compare(String(bar(2).color), "#c9a8f5")
            compare(String(bar(0).color), "#6a5a8f")

            mouseClick(bar(4))          // later bars do nothing
            compare(flow.step, OnboardingFlow.Day)
            mouseClick(bar(1))
            compare(flow.step, OnboardingFlow.Phone)
            compare(flow.direction, OnboardingFlow.Back)
        }
    }
}
