/*
 * Checks the painting of calendar cards from two sides. The text test gives hand-made cards to the
 * painter's fitting code and measures the results with the same fonts, without drawing. The pixel
 * test takes the whole path: items go into a view, the controller lays them out, the layer paints
 * that layout into an image, and sampled pixels are compared with expected colours. Order matters
 * there: items, clock and width are set before the layout is read, and painting ends before the
 * image is.
 */
#include "barewindow.h"
#include "ui/planner/grid/gridcardlayer.h"
#include "ui/planner/grid/gridlayout.h"
#include "ui/planner/grid/weeklycalendarcontroller.h"
#include "ui/planner/items/calendarview.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTest>

using namespace orvalo::ui;
using namespace orvalo::ui::grid;

namespace {

const QDate kToday(2026, 12, 16); // a Wednesday

CalendarItem task(const QString &id, int hour, int minutes, const QString &title, bool done = false)
{
    CalendarItem it;
    it.id = id;
    it.title = title;
    it.start = QDateTime(kToday, QTime(hour, 0));
    it.end = it.start.addSecs(minutes * 60);
    it.type = QStringLiteral("Casa");
    it.status = done ? TaskStatus::Completed : TaskStatus::ToDo;
    it.taskType = TaskType::Standard;
    return it;
}

// The second text has two homes: a Tall card carries it in detail, below the title, while the
// other sizes carry it in beside, on the title's own line. Fields not set here keep their
// defaults.
Card cardOfSize(CardSize size, double width, double height, const QString &title,
                const QString &second, int circle)
{
    Card card;
    card.size = size;
    card.width = width;
    card.height = height;
    card.title = title;
    (size == CardSize::Tall ? card.detail : card.beside) = second;
    card.circleSize = circle;
    return card;
}

// Compares alpha first, then each channel with the alpha divided back out, because QImage::pixel()
// returns the stored, premultiplied values for the format used below. Green 197 at alpha 89 is
// stored as 69, and 69 * 255 / 89 gives 197 again.
bool near(QRgb pixel, const QColor &colour, int alpha, int slack = 24)
{
    const QColor seen = QColor::fromRgba(pixel);
    if (std::abs(seen.alpha() - alpha) > slack)
        return false;
    // A nearly transparent pixel has lost its colour, so alpha alone decides. The seen alpha may
    // still be 0 past this point, say with 20 expected and a slack of 24, hence the divisor of at
    // least 1 in channel().
    if (alpha < 8)
        return true;
    // Premultiplied back to the colour itself.
    auto channel = [&](int value) { return value * 255 / std::max(1, seen.alpha()); };
    return std::abs(channel(qRed(pixel)) - colour.red()) <= slack &&
           std::abs(channel(qGreen(pixel)) - colour.green()) <= slack &&
           std::abs(channel(qBlue(pixel)) - colour.blue()) <= slack;
}

} // namespace

// Has to stand at global scope, since the macro specialises a Qt template; it lets a Card be a
// column of test data.
Q_DECLARE_METATYPE(orvalo::ui::grid::Card)

// The picture of the grid's cards: what each card says in its room, and
// that the picture shows each card where the layout put it.
class TestGridCardLayer : public QObject
{
    Q_OBJECT

private slots:
    void textsFitTheirCard_data()
    {
        QTest::addColumn<Card>("card");
        QTest::addColumn<bool>("title");
        QTest::addColumn<bool>("titleElided");
        QTest::addColumn<bool>("second");
        const QString longTitle = QString(3000, QLatin1Char('x'));
        QTest::newRow("tall: title, then the times")
            << cardOfSize(CardSize::Tall, 180, 72, "Revisar contrato", "10:00 – 11:00", 16) << true
            << false << true;
        QTest::newRow("tall but too short for the times")
            << cardOfSize(CardSize::Tall, 180, 28, "Revisar contrato", "10:00 – 11:00", 16) << true
            << false << false;
        QTest::newRow("medium: title and its beside-text on one line")
            << cardOfSize(CardSize::Medium, 220, 30, "Ligar", "10:00", 14) << true << false << true;
        QTest::newRow("thousands of characters are elided, the beside-text stays")
            << cardOfSize(CardSize::Medium, 220, 30, longTitle, "10:00", 14) << true << true
            << true;
        // The circle takes 14 + 6 px and the margin 4, which leaves 2 of the 26 px for text.
        QTest::newRow("too narrow for a letter: nothing")
            << cardOfSize(CardSize::Compact, 26, 20, "Ligar", "10:00", 14) << false << false
            << false;
        QTest::newRow("too short: no title")
            << cardOfSize(CardSize::Compact, 200, 10, "Ligar", "", 0) << false << false << false;
    }

    void textsFitTheirCard()
    {
        QFETCH(Card, card);
        const QFont titleFont = GridCardPainter::titleFont(card);
        const QFont secondFont = GridCardPainter::secondFont(card);
        const GridCardPainter::Texts texts = GridCardPainter::textsOf(card, titleFont, secondFont);
        QTEST(!texts.title.isEmpty(), "title");
        // U+2026 is the ellipsis that ends a shortened text. An empty title does not end with it,
        // so rows without a title expect false here.
        QTEST(texts.title.endsWith(QChar(0x2026)), "titleElided");
        QTEST(!texts.second.isEmpty(), "second");
        // Nothing runs into the circle or out of the card.
        const double room = card.width - 4 - (card.circleSize > 0 ? card.circleSize + 6 : 0);
        const QFontMetricsF titleMetrics(titleFont);
        const QFontMetricsF secondMetrics(secondFont);
        if (!texts.title.isEmpty()) {
            QVERIFY(texts.titleAt.x() + titleMetrics.horizontalAdvance(texts.title) <= room + 0.5);
            QVERIFY(texts.titleAt.y() + titleMetrics.height() <= card.height + 4);
        }
        if (!texts.second.isEmpty()) {
            const double end = texts.secondAt.x() + secondMetrics.horizontalAdvance(texts.second);
            QVERIFY2(end <= room + 0.5, qPrintable(QString::number(end)));
            if (card.size == CardSize::Tall)
                QVERIFY(texts.secondAt.y() >= texts.titleAt.y() + titleMetrics.height());
            else if (!texts.title.isEmpty())
                QVERIFY(texts.secondAt.x() >=
                        texts.titleAt.x() + titleMetrics.horizontalAdvance(texts.title));
        }
    }

    void cardsAreDrawnWhereTheLayoutPutsThem()
    {
        BareWindow window;
        CalendarView view(window.services());
        view.setToday(kToday);
        view.items()->assign(
            {task("open", 10, 60, "Revisar contrato"), task("done", 13, 60, "Pagar contas", true)});
        WeeklyCalendarController calendar(view);
        calendar.setNow(QDateTime(kToday, QTime(8, 0)));
        calendar.setGridWidth(kTimeColumnWidth + 7 * 100);
        // The items were assigned before the controller existed, so the signal is raised by hand,
        // after clock and width are set. The layout is read right after it, without an event loop
        // in between.
        emit view.items()->itemsChanged();
        QCOMPARE(calendar.layout().size(), 2);
        const Card open = calendar.layout().at(0);
        const Card done = calendar.layout().at(1);
        QVERIFY(done.completed && done.faded && done.circleSize > 0);

        GridCardLayer layer;
        layer.setCalendar(&calendar);
        const QColor focus("#c9a8f5"), doneColour("#22c55e");
        layer.setFocusColor(focus);
        layer.setDoneColor(doneColour);
        layer.setCheckColor(Qt::black);
        // The view shows 9:00 to 15:00 of the day.
        layer.setY(9 * 72);
        // The picture starts at grid y 648 and is 432 px high, so both cards, at 720 and 936, lie
        // inside it.
        layer.setSize(QSizeF(kTimeColumnWidth + 7 * 100, 6 * 72));
        calendar.setFocusedId("open");

        QImage picture(layer.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels; without this fill the checks for empty places would
        // read garbage.
        picture.fill(Qt::transparent);
        {
            // The inner block destroys the painter, which finishes the drawing before any pixel is
            // read.
            QPainter painter(&picture);
            layer.paint(&painter);
        }
        auto pixel = [&](double gridX, double gridY) {
            return picture.pixel(int(gridX), int(gridY - layer.y()));
        };
        // The open task: its bar, its tint, its focus ring.
        const double middle = open.y + open.height / 2;
        QVERIFY(near(pixel(open.x + 2, middle), open.accent, 255));
        // Sampled 4 px above the bottom edge, away from the texts at the top: the accent shows at
        // alpha 56, about 22 % of 255.
        QVERIFY(near(pixel(open.x + open.width / 2, open.y + open.height - 4), open.accent, 56));
        QVERIFY(near(pixel(open.x + open.width / 2, open.y), focus, 255, 40));
        // The completed one at 35 %, its circle filled.
        QVERIFY(near(pixel(done.x + 2, done.y + done.height / 2), done.accent, 89));
        const double circleX = done.x + done.width - 4 - done.circleSize / 2.0;
        // A quarter of the way down the circle is still inside the fill but above its middle,
        // where the black check could be hit. Alpha 89 is 35 % of 255.
        const double circleY = done.y + 4 + done.circleSize / 4.0;
        QVERIFY(near(pixel(circleX, circleY), doneColour, 89, 30));
        // Nothing between the cards or beside them.
        QVERIFY(
            near(pixel(open.x + open.width / 2, open.y + open.height + 20), Qt::transparent, 0));
        QVERIFY(near(pixel(10, middle), Qt::transparent, 0));
    }
};

// Font metrics need a GUI application object, which this macro creates when Qt GUI is linked in,
// unlike the guiless variant.
QTEST_MAIN(TestGridCardLayer)
#include "tst_gridcardlayer.moc"
