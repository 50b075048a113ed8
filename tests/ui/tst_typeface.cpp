#include "ui/root/fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainterPath>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

using namespace orvalo::ui;

namespace {

QFont display()
{
    QFont font(QStringLiteral("Orvalo Display"));
    font.setPixelSize(40);
    return font;
}

} // namespace

// Titles set in the display typeface must be drawn with it, every letter:
// a fallback sans-serif looks like a working screen but is not the design.
class TestTypeface : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        loadBundledFonts();
        // Loading the fonts must also make Inter the application's default, which proves that the
        // call did more than register files.
        QCOMPARE(QGuiApplication::font().family(), QStringLiteral("Inter"));
    }

    void displayTextUsesItsOwnMetrics()
    {
        QVERIFY(QFontDatabase::hasFamily(QStringLiteral("Orvalo Display")));
        QCOMPARE(QFontInfo(display()).family(), QStringLiteral("Orvalo Display"));

        // A family that surely is not there lays out with the fallback.
        QFont absent(QStringLiteral("Orvalo Absent Typeface 7f3a"));
        absent.setPixelSize(40);
        const QString sample = QStringLiteral("Bem-vindo(a) ao Orvalo");
        const qreal shown = QFontMetricsF(display()).horizontalAdvance(sample);
        const qreal fallback = QFontMetricsF(absent).horizontalAdvance(sample);
        QVERIFY2(qAbs(shown - fallback) > 1.0,
                 qPrintable(QStringLiteral("%1 vs %2").arg(shown).arg(fallback)));
        // The width is the sum of the display face's own advances (kerning aside).
        QFont unkerned = display();
        unkerned.setKerning(false);
        const QRawFont raw = QRawFont::fromFont(unkerned);
        QCOMPARE(raw.familyName(), QStringLiteral("Orvalo Display"));
        qreal own = 0;
        for (const QPointF &advance :
             raw.advancesForGlyphIndexes(raw.glyphIndexesForString(sample)))
            own += advance.x();
        const qreal laidOut = QFontMetricsF(unkerned).horizontalAdvance(sample);
        QVERIFY2(qAbs(laidOut - own) < 0.01 * own,
                 qPrintable(QStringLiteral("%1 vs %2").arg(laidOut).arg(own)));
    }

    void everyLetterComesFromTheDisplayFace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("welcome") << QStringLiteral("Bem-vindo(a) ao Orvalo");
        QTest::newRow("sign-up") << QStringLiteral("Crie sua conta");
        QTest::newRow("name") << QStringLiteral("Como posso te chamar?");
        QTest::newRow("day") << QStringLiteral("Quando começa e termina seu dia?");
        QTest::newRow("accents") << QStringLiteral("ãçéõú ÃÇÉÕÚ âêô àü í ó");
        QTest::newRow("punctuation") << QStringLiteral("“Orvalo” — 1, 2… 100% · ª º €");
    }

    void everyLetterComesFromTheDisplayFace()
    {
        QFETCH(QString, text);
        const QRawFont raw = QRawFont::fromFont(display());
        for (const QChar c : text)
            QVERIFY2(raw.supportsCharacter(c), qPrintable(QStringLiteral("missing %1").arg(c)));

        QTextLayout layout(text, display());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        QVERIFY(!runs.isEmpty());
        for (const QGlyphRun &run : runs)
            QCOMPARE(run.rawFont().familyName(), QStringLiteral("Orvalo Display"));
    }

    // The timer's digits are set in the display face: a zero must not be its
    // capital O, nor a one its capital I ("10h" read as "IOh").
    void figuresAreNoLetters_data()
    {
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("letter");
        QTest::newRow("zero, O") << QStringLiteral("0") << QStringLiteral("O");
        QTest::newRow("one, I") << QStringLiteral("1") << QStringLiteral("I");
    }
    void figuresAreNoLetters()
    {
        QFETCH(QString, figure);
        QFETCH(QString, letter);
        const QRawFont raw = QRawFont::fromFont(display());
        auto shape = [&raw](const QString &text) {
            const QList<quint32> glyph = raw.glyphIndexesForString(text);
            return std::pair(raw.pathForGlyph(glyph.first()).boundingRect(),
                             raw.advancesForGlyphIndexes(glyph).first().x());
        };
        const auto [figureBox, figureAdvance] = shape(figure);
        const auto [letterBox, letterAdvance] = shape(letter);
        // Told apart by width, not by a hair.
        QVERIFY2(qAbs(figureAdvance - letterAdvance) > 0.1 * letterAdvance ||
                     qAbs(figureBox.width() - letterBox.width()) > 0.2 * letterBox.width(),
                 qPrintable(QStringLiteral("%1: %2 wide, %3: %4 wide")
                                .arg(figure)
                                .arg(figureBox.width())
                                .arg(letter)
                                .arg(letterBox.width())));
    }
};

QTEST_MAIN(TestTypeface)
#include "tst_typeface.moc"
