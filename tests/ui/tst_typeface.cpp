/*
 * Checks that the bundled fonts load and that text set in Marcellus is really drawn with it. One
 * test compares measured widths, against a missing family and against the font's own glyph
 * advances. The other goes through sample texts and asks first whether the font has each
 * character, then which font the layout chose. Both depend on initTestCase() having loaded the
 * fonts.
 */
#include "ui/root/fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

using namespace orvalo::ui;

namespace {

QFont display()
{
    QFont font(QStringLiteral("Marcellus"));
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

    void displayTextUsesMarcellusMetrics()
    {
        QVERIFY(QFontDatabase::hasFamily(QStringLiteral("Marcellus")));
        QCOMPARE(QFontInfo(display()).family(), QStringLiteral("Marcellus"));

        // A family that surely is not there lays out with the fallback.
        QFont absent(QStringLiteral("Orvalo Absent Typeface 7f3a"));
        absent.setPixelSize(40);
        const QString sample = QStringLiteral("Bem-vindo(a) ao Orvalo");
        const qreal marcellus = QFontMetricsF(display()).horizontalAdvance(sample);
        const qreal fallback = QFontMetricsF(absent).horizontalAdvance(sample);
        // Had Marcellus not been applied, both texts would be laid out with the same fallback and
        // their widths would agree. More than one pixel of difference rules that out.
        QVERIFY2(qAbs(marcellus - fallback) > 1.0,
                 qPrintable(QStringLiteral("%1 vs %2").arg(marcellus).arg(fallback)));
        // The width is the sum of Marcellus's own advances (kerning aside).
        QFont unkerned = display();
        // Kerning moves neighbouring letters together or apart, which the plain sum of advances
        // below knows nothing of. With it on, the two widths would not be comparable.
        unkerned.setKerning(false);
        const QRawFont raw = QRawFont::fromFont(unkerned);
        QCOMPARE(raw.familyName(), QStringLiteral("Marcellus"));
        qreal own = 0;
        for (const QPointF &advance :
             raw.advancesForGlyphIndexes(raw.glyphIndexesForString(sample)))
            own += advance.x();
        const qreal laidOut = QFontMetricsF(unkerned).horizontalAdvance(sample);
        // Allows one percent for rounding in the layout; a sum of 400 pixels may differ by less
        // than 4.
        QVERIFY2(qAbs(laidOut - own) < 0.01 * own,
                 qPrintable(QStringLiteral("%1 vs %2").arg(laidOut).arg(own)));
    }

    void everyLetterComesFromMarcellus_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("welcome") << QStringLiteral("Bem-vindo(a) ao Orvalo");
        QTest::newRow("sign-up") << QStringLiteral("Crie sua conta");
        QTest::newRow("name") << QStringLiteral("Como posso te chamar?");
        QTest::newRow("day") << QStringLiteral("Quando começa e termina seu dia?");
        QTest::newRow("accents") << QStringLiteral("ãçéõú ÃÇÉÕÚ âêô àü í ó");
        QTest::newRow("punctuation") << QStringLiteral("“Orvalo” — 1, 2… 100% · ª º €");
    }

    void everyLetterComesFromMarcellus()
    {
        QFETCH(QString, text);
        const QRawFont raw = QRawFont::fromFont(display());
        for (const QChar c : text)
            QVERIFY2(raw.supportsCharacter(c), qPrintable(QStringLiteral("missing %1").arg(c)));

        QTextLayout layout(text, display());
        // No width is set for the line, so the whole text goes into it and the glyph runs cover
        // every character.
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        QVERIFY(!runs.isEmpty());
        // The layout starts a separate run where it switches fonts, so a single substituted letter
        // would appear here as a run with another family name.
        for (const QGlyphRun &run : runs)
            QCOMPARE(run.rawFont().familyName(), QStringLiteral("Marcellus"));
    }
};

QTEST_MAIN(TestTypeface)
#include "tst_typeface.moc"
