/*
 * Tests the text label: when it renders its picture, what size it takes, where the text lies in
 * its box and which font it uses. Changing a label does not render it; the picture is made when
 * the texture is asked for or the label is visited, and renderCount() exposes that. Layout and
 * font tests look at pixels, either through the columns that hold ink or by matching the picture
 * of a reference label. Expected sizes are mostly relations to such a reference, so they do not
 * depend on exact glyph widths.
 */
#include "tst_scene_support.h"

#include "engine/Label.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <QtTest>

using namespace engine;
using namespace scenetest;

namespace {

// These paths are passed as the font name itself: a label takes either a font file or a family
// name.
const QString DejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
const QString DejaVuBold = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");

// Columns of the picture that hold any ink.
QPair<int, int> inkColumns(const QImage &image)
{
    // Both stay -1 for a picture without ink, which callers can detect through the first value.
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            // Only alpha above 64 of 255 counts, so the faintest edges of smoothed glyphs do not
            // widen the range. One such pixel settles the column, hence the break.
            if (qAlpha(image.pixel(x, y)) > 64) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

} // namespace

class TestSceneLabel : public QObject
{
    Q_OBJECT

private slots:
    void init() { Director::resetInstance(); }
    void cleanupTestCase() { Director::resetInstance(); }

    void rendersOnlyWhenTextOrLayoutChanges_data();
    void rendersOnlyWhenTextOrLayoutChanges();
    void severalChangesRenderOnce();
    void fitsTextOrKeepsDimensions();
    void lineWiderThanItsBox_data();
    void lineWiderThanItsBox();
    void alignmentPlacesInk_data();
    void alignmentPlacesInk();
    void renderScaleSharpensWithoutResizing();
    void fontFromFile();
    void brokenFontFileFallsBack();
    void boldSuffixMeansBoldWeight_data();
    void boldSuffixMeansBoldWeight();
};

void TestSceneLabel::rendersOnlyWhenTextOrLayoutChanges_data()
{
    // Each name must match a branch of the test below. An unknown one would change nothing, and a
    // row that expects no render would then pass without testing anything.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("renders");
    QTest::newRow("same text") << "sameText" << false;
    QTest::newRow("colour") << "colour" << false;
    QTest::newRow("opacity") << "opacity" << false;
    QTest::newRow("position and scale") << "geometry" << false;
    QTest::newRow("same dimensions") << "sameDimensions" << false;
    QTest::newRow("new text") << "text" << true;
    QTest::newRow("dimensions") << "dimensions" << true;
    QTest::newRow("font size") << "fontSize" << true;
    QTest::newRow("font name") << "fontName" << true;
    QTest::newRow("alignment") << "alignment" << true;
    QTest::newRow("render scale") << "renderScale" << true;
    QTest::newRow("word wrap") << "wordWrap" << true;
    QTest::newRow("elide mode") << "elideMode" << true;
}

void TestSceneLabel::rendersOnlyWhenTextOrLayoutChanges()
{
    QFETCH(QString, change);
    QFETCH(bool, renders);
    const LabelPtr label = Label::create("Score: 10", QSizeF(120, 30), TextAlignment::Left, QString(), 16);
    QVERIFY(label->texture());
    QCOMPARE(label->renderCount(), 1);
    // Asking again must reuse the picture, which fixes the count at 1 before the change is made.
    QVERIFY(label->texture());
    QCOMPARE(label->renderCount(), 1);

    if (change == "sameText")
        label->setString("Score: 10");
    else if (change == "colour")
        label->setColor({255, 0, 0});
    else if (change == "opacity")
        label->setOpacity(10);
    else if (change == "geometry") {
        label->setPosition({5, 5});
        label->setScale(0.5);
    } else if (change == "sameDimensions")
        label->setDimensions(QSizeF(120, 30));
    else if (change == "text")
        label->setString("Score: 11");
    else if (change == "dimensions")
        label->setDimensions(QSizeF(240, 60));
    else if (change == "fontSize")
        label->setFontSize(32);
    else if (change == "fontName")
        label->setFontName("DejaVu Serif");
    else if (change == "alignment")
        label->setAlignment(TextAlignment::Right);
    else if (change == "renderScale")
        label->setRenderScale(2);
    else if (change == "wordWrap")
        label->setWordWrap(false);
    else if (change == "elideMode")
        label->setElideMode(Qt::ElideRight);

    Renderer renderer;
    // This visit is what needs the picture, so the count reaches 2 only if the change made the old
    // one unusable.
    label->visit(renderer);
    QCOMPARE(label->renderCount(), renders ? 2 : 1);
}

void TestSceneLabel::severalChangesRenderOnce()
{
    const LabelPtr label = Label::create("a", QSizeF(), TextAlignment::Left, QString(), 16);
    label->setString("ab");
    label->setFontSize(20);
    label->setString("abc");
    QCOMPARE(label->renderCount(), 0); // nothing rendered until the picture is needed
    Renderer renderer;
    label->visit(renderer);
    // The second visit finds the picture up to date, so three changes and two visits cost one
    // render.
    label->visit(renderer);
    QCOMPARE(label->renderCount(), 1);
}

void TestSceneLabel::fitsTextOrKeepsDimensions()
{
    const LabelPtr fitted = Label::create("Hi", QSizeF(0, 0), TextAlignment::Left, DejaVu, 20);
    const QSizeF shortSize = fitted->contentSize();
    QVERIFY(shortSize.width() > 0 && shortSize.height() >= 20);
    fitted->setString("Hi there, a longer text");
    QVERIFY(fitted->contentSize().width() > 2 * shortSize.width());
    QCOMPARE(fitted->contentSize().height(), shortSize.height());
    // At the default render scale one pixel of the picture stands for one unit of content.
    QCOMPARE(fitted->texture()->size(), fitted->contentSize().toSize());

    const LabelPtr boxed = Label::create("Hi", QSizeF(100, 40), TextAlignment::Center, DejaVu, 20);
    QCOMPARE(boxed->contentSize(), QSizeF(100, 40));
    boxed->setString("a text much longer than the box is wide");
    QCOMPARE(boxed->contentSize(), QSizeF(100, 40));

    // Only a width: the text wraps and the height follows.
    const LabelPtr wrapped = Label::create("one two three four five six", QSizeF(60, 0), TextAlignment::Left, DejaVu, 20);
    QCOMPARE(wrapped->contentSize().width(), 60.0);
    // The six words do not fit in a width of 60, so at least two lines are expected; the 2 units
    // of leeway allow for rounding.
    QVERIFY(wrapped->contentSize().height() >= 2 * shortSize.height() - 2);
}

void TestSceneLabel::lineWiderThanItsBox_data()
{
    QTest::addColumn<bool>("wordWrap");
    QTest::addColumn<Qt::TextElideMode>("elide");
    QTest::addColumn<TextAlignment>("alignment");
    QTest::addColumn<int>("boxSlack"); // box width minus the line's natural width
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("pictureLeft");
    QTest::newRow("wraps its last word") << true << Qt::ElideNone << TextAlignment::Left << -3 << "wraps" << 0;
    QTest::newRow("wraps, eliding only without wrapping") << true << Qt::ElideRight << TextAlignment::Left << -3 << "wraps" << 0;
    QTest::newRow("unwrapped, left: overflows right") << false << Qt::ElideNone << TextAlignment::Left << -3 << "whole" << 0;
    // Of the 3 pixels too many, a centred line puts half on each side, with -1.5 expected as -1,
    // and a right-aligned one puts them all on the left, at -3.
    QTest::newRow("unwrapped, centre: overflows both sides") << false << Qt::ElideNone << TextAlignment::Center << -3 << "whole" << -1;
    QTest::newRow("unwrapped, right: overflows left") << false << Qt::ElideNone << TextAlignment::Right << -3 << "whole" << -3;
    QTest::newRow("unwrapped and fitting: the box") << false << Qt::ElideNone << TextAlignment::Right << 20 << "box" << 0;
    QTest::newRow("unwrapped, elided") << false << Qt::ElideRight << TextAlignment::Left << -3 << "elided" << 0;
}

// A line a few pixels wider than its box, as when the box was measured with slightly narrower metrics.
void TestSceneLabel::lineWiderThanItsBox()
{
    QFETCH(bool, wordWrap);
    QFETCH(Qt::TextElideMode, elide);
    QFETCH(TextAlignment, alignment);
    QFETCH(int, boxSlack);
    QFETCH(QString, expected);
    QFETCH(int, pictureLeft);
    const QString line = QStringLiteral("Qt Quick items, drawn by the engine");
    const LabelPtr whole = Label::create(line, QSizeF(), TextAlignment::Left, DejaVu, 18);
    const QSizeF natural = whole->contentSize();
    // Measuring the line first ties the box to the font in use: a slack of -3 gives a box 3
    // narrower than the text, whatever its width.
    const QSizeF box(natural.width() + boxSlack, natural.height());

    const LabelPtr label = Label::create(line, box, alignment, DejaVu, 18);
    label->setWordWrap(wordWrap);
    label->setElideMode(elide);
    QCOMPARE(label->contentSize(), box);
    const QImage picture = label->texture()->image();
    if (expected == "wraps") {
        QCOMPARE(label->pictureRect(), QRectF(QPointF(), box));
        // The box is one line high, so with the last word wrapped away the ink of the first line
        // must end well short of the right edge.
        QVERIFY2(inkColumns(picture).second < box.width() - 20, "the last word should have left the first line");
    } else if (expected == "whole") {
        // The rectangle is relative to the box and may start outside it: right-aligned, it runs
        // from -3 to the box's right edge.
        QCOMPARE(label->pictureRect(), QRectF(pictureLeft, 0, natural.width(), natural.height()));
        const auto [first, last] = inkColumns(picture);
        const auto [wholeFirst, wholeLast] = inkColumns(whole->texture()->image());
        // Only the width of the ink is compared, with 1 pixel of tolerance, as another alignment
        // may put the glyphs at a different fraction of a pixel.
        QVERIFY2(qAbs((last - first) - (wholeLast - wholeFirst)) <= 1, "the whole line should be drawn");
        if (alignment == TextAlignment::Left)
            QCOMPARE(picture, whole->texture()->image());
    } else if (expected == "box") {
        QCOMPARE(label->pictureRect(), QRectF(QPointF(), box));
        // Right alignment moves the ink by the whole slack, so its last column lies 20 further
        // right than in the fitted label.
        QVERIFY(qAbs(inkColumns(picture).second - (inkColumns(whole->texture()->image()).second + boxSlack)) <= 1);
    } else {
        QCOMPARE(label->pictureRect(), QRectF(QPointF(), box));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(18);
        const QString elided = QFontMetricsF(font).elidedText(line, Qt::ElideRight, box.width());
        // The ellipsis at the end proves that the line really was shortened; with the full text
        // the comparison below would say nothing about eliding.
        QVERIFY(elided.endsWith(QChar(0x2026)));
        const LabelPtr shortened = Label::create(elided, box, TextAlignment::Left, DejaVu, 18);
        QCOMPARE(picture, shortened->texture()->image());
    }
}

void TestSceneLabel::alignmentPlacesInk_data()
{
    QTest::addColumn<TextAlignment>("alignment");
    QTest::addColumn<int>("expectedCentre"); // where the ink's middle lies, in tenths of the width
    QTest::newRow("left") << TextAlignment::Left << 1;
    QTest::newRow("centre") << TextAlignment::Center << 5;
    QTest::newRow("right") << TextAlignment::Right << 9;
}

void TestSceneLabel::alignmentPlacesInk()
{
    QFETCH(TextAlignment, alignment);
    QFETCH(int, expectedCentre);
    const LabelPtr label = Label::create("ii", QSizeF(200, 30), alignment, DejaVu, 20);
    const QImage picture = label->texture()->image();
    QCOMPARE(picture.size(), QSize(200, 30));
    const auto [first, last] = inkColumns(picture);
    // Without this check a blank picture would pass the left row: -1 and -1 give a middle of 0
    // tenths, within 1 of the expected 1.
    QVERIFY(first >= 0);
    // Ink from column 90 to 109 has its middle at 99.5, which is 4.975 tenths of 200 and rounds to
    // 5.
    const int centreTenths = qRound((first + last) / 2.0 / picture.width() * 10);
    QVERIFY2(qAbs(centreTenths - expectedCentre) <= 1, qPrintable(QStringLiteral("ink %1..%2").arg(first).arg(last)));
}

void TestSceneLabel::renderScaleSharpensWithoutResizing()
{
    const LabelPtr label = Label::create("Sharp", QSizeF(80, 24), TextAlignment::Left, DejaVu, 18);
    label->setRenderScale(2);
    // A scale of 2 gives 160x48 pixels for 80x24 units: the density grows, not the size on the
    // scene.
    QCOMPARE(label->texture()->size(), QSize(160, 48));
    QCOMPARE(label->contentSize(), QSizeF(80, 24));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Label: ignoring the render scale 0"));
    label->setRenderScale(0);
    QCOMPARE(label->renderScale(), 2.0);
}

void TestSceneLabel::fontFromFile()
{
    if (!QFile::exists(DejaVu))
        QSKIP("the DejaVu font is not installed");
    const LabelPtr fromFile = Label::create("Wg", QSizeF(), TextAlignment::Left, DejaVu, 30);
    const LabelPtr byFamily = Label::create("Wg", QSizeF(), TextAlignment::Left, "DejaVu Sans", 30);
    QCOMPARE(fromFile->contentSize(), byFamily->contentSize());
    QCOMPARE(fromFile->texture()->image(), byFamily->texture()->image());
}

void TestSceneLabel::brokenFontFileFallsBack()
{
    // A path that starts with ":/" is read from the program's Qt resources. The warning is
    // announced before the first label can try to load the file.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("Label: cannot load the font file \":/scene_fixtures/not_a_font.ttf\""));
    const LabelPtr label = Label::create("still shown", QSizeF(), TextAlignment::Left, ":/scene_fixtures/not_a_font.ttf", 16);
    QVERIFY(label->contentSize().width() > 0);
    // The width alone could come from measuring; ink shows that the text was really drawn.
    QVERIFY(inkColumns(label->texture()->image()).first >= 0);
    // The failure is remembered: a second label with that file warns no more.
    const LabelPtr again = Label::create("x", QSizeF(), TextAlignment::Left, ":/scene_fixtures/not_a_font.ttf", 16);
    QVERIFY(again->texture());
}

void TestSceneLabel::boldSuffixMeansBoldWeight_data()
{
    QTest::addColumn<QString>("fontName");
    QTest::addColumn<QString>("sameAsFile");
    QTest::addColumn<QString>("otherWeightFile");
    QTest::newRow("family with the suffix") << "DejaVu Sans-Bold" << DejaVuBold << DejaVu;
    QTest::newRow("family alone") << "DejaVu Sans" << DejaVu << DejaVuBold;
    // This row compares the bold file with itself, so what it tests lies in the second check, the
    // difference from the regular file.
    QTest::newRow("bold font file as it is") << DejaVuBold << DejaVuBold << DejaVu;
}

void TestSceneLabel::boldSuffixMeansBoldWeight()
{
    QFETCH(QString, fontName);
    QFETCH(QString, sameAsFile);
    QFETCH(QString, otherWeightFile);
    if (!QFile::exists(DejaVu) || !QFile::exists(DejaVuBold))
        QSKIP("the DejaVu fonts are not installed");
    const auto picture = [](const QString &font) {
        // The image is returned by value, so it stays valid after the temporary label is gone.
        return Label::create("Bold or not", QSizeF(), TextAlignment::Left, font, 24)->texture()->image();
    };
    const QImage drawn = picture(fontName);
    QCOMPARE(drawn, picture(sameAsFile));
    // If all the names fell back to one font, the comparison above would still hold; the
    // difference from the other weight rules that out.
    QVERIFY(drawn != picture(otherWeightFile));
}

QTEST_MAIN(TestSceneLabel)
#include "tst_scene_label.moc"
