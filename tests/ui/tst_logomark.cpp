#include "ui/controls/logomarkimage.h"

#include <QImage>
#include <QTest>

using namespace orvalo::ui;

// The mark is painted once into a picture shown as a texture; what is in
// the picture is what the user sees.
class TestLogoMark : public QObject
{
    Q_OBJECT

private slots:
    void pictureHoldsTheMarkItsGlossAndItsShadow_data()
    {
        QTest::addColumn<qreal>("side");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("task list header") << 30.0 << 1.0;
        QTest::newRow("welcome, high density") << 128.0 << 2.0;
    }

    void pictureHoldsTheMarkItsGlossAndItsShadow()
    {
        QFETCH(qreal, side);
        QFETCH(qreal, ratio);
        LogoMarkImage mark;
        mark.setLight(QColor("#a795e0"));
        mark.setMiddle(QColor("#7a5fd0"));
        mark.setDark(QColor("#5a469a"));
        mark.setGloss(QColor(255, 255, 255, 184));
        mark.setShadow(QColor(122, 95, 208, 102));

        const QRectF area = LogoMarkImage::paintedRect(side);
        QVERIFY(area.contains(QRectF(0, 0, side, side)));
        const QImage picture = mark.picture(side, ratio);
        QCOMPARE(picture.size(), (area.size() * ratio).toSize());

        // Item coordinates to the picture's pixels.
        const auto at = [&](qreal x, qreal y) {
            return picture.pixelColor(((QPointF(x, y) - area.topLeft()) * ratio).toPoint());
        };
        const QColor centre = at(side / 2, side / 2);
        QCOMPARE(centre.alpha(), 255);
        QVERIFY2(centre.blue() > centre.green() && centre.red() > centre.green(),
                 qPrintable(centre.name()));
        // The gloss lights the upper left; the gradient darkens the lower right.
        QVERIFY(at(0.3 * side, 0.26 * side).lightness() > at(0.8 * side, 0.8 * side).lightness());
        // The shadow shows below the mark, faint, and fades before the edge.
        const QColor below = at(side / 2, side + LogoMarkImage::kShadowSpread / 3);
        QVERIFY2(below.alpha() > 0 && below.alpha() < 128,
                 qPrintable(QString::number(below.alpha())));
        QCOMPARE(at(area.left() + 1, area.top() + 1).alpha(), 0);
        // Rounded: the square's corner is outside the blob.
        QVERIFY(at(1, 1).alpha() < 128);
    }
};

QTEST_MAIN(TestLogoMark)
#include "tst_logomark.moc"
