import QtQuick
import QtTest
import Orvalo

Item {
    width: 400
    height: 300

    DaysOfWeekPicker { id: days; days: [1, 2, 3, 4, 5] }

    TestCase {
        name: "Pickers"
        when: windowShown

        function test_summaryShowsOnTheButton() {
            compare(Pickers.weekdaySummary([]), "Todos os dias")
            compare(days.summary, "Dias úteis")
            days.days = []
            compare(days.summary, "Todos os dias")
            verify(days.implicitWidth > 40)
        }
    }
}
