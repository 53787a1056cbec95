#include "tst_scene_support.h"

#include "engine/Label.h"

#include <QRegularExpression>
#include <QtTest>

using namespace engine;
using namespace scenetest;

namespace {

const QString DejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

// Columns of the picture that hold any ink.
QPair<int, int> inkColumns(const QImage &image)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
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
    void alignmentPlacesInk_data();
    void alignmentPlacesInk();
    void renderScaleSharpensWithoutResizing();
    void fontFromFile();
    void brokenFontFileFallsBack();
};

void TestSceneLabel::rendersOnlyWhenTextOrLayoutChanges_data()
{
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
}

void TestSceneLabel::rendersOnlyWhenTextOrLayoutChanges()
{
    QFETCH(QString, change);
    QFETCH(bool, renders);
    const LabelPtr label = Label::create("Score: 10", QSizeF(120, 30), TextAlignment::Left, QString(), 16);
    QVERIFY(label->texture());
    QCOMPARE(label->renderCount(), 1);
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

    Renderer renderer;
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
    QCOMPARE(fitted->texture()->size(), fitted->contentSize().toSize());

    const LabelPtr boxed = Label::create("Hi", QSizeF(100, 40), TextAlignment::Center, DejaVu, 20);
    QCOMPARE(boxed->contentSize(), QSizeF(100, 40));
    boxed->setString("a text much longer than the box is wide");
    QCOMPARE(boxed->contentSize(), QSizeF(100, 40));

    // Only a width: the text wraps and the height follows.
    const LabelPtr wrapped = Label::create("one two three four five six", QSizeF(60, 0), TextAlignment::Left, DejaVu, 20);
    QCOMPARE(wrapped->contentSize().width(), 60.0);
    QVERIFY(wrapped->contentSize().height() >= 2 * shortSize.height() - 2);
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
    QVERIFY(first >= 0);
    const int centreTenths = qRound((first + last) / 2.0 / picture.width() * 10);
    QVERIFY2(qAbs(centreTenths - expectedCentre) <= 1, qPrintable(QStringLiteral("ink %1..%2").arg(first).arg(last)));
}

void TestSceneLabel::renderScaleSharpensWithoutResizing()
{
    const LabelPtr label = Label::create("Sharp", QSizeF(80, 24), TextAlignment::Left, DejaVu, 18);
    label->setRenderScale(2);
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
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("Label: cannot load the font file \":/scene_fixtures/not_a_font.ttf\""));
    const LabelPtr label = Label::create("still shown", QSizeF(), TextAlignment::Left, ":/scene_fixtures/not_a_font.ttf", 16);
    QVERIFY(label->contentSize().width() > 0);
    QVERIFY(inkColumns(label->texture()->image()).first >= 0);
    // The failure is remembered: a second label with that file warns no more.
    const LabelPtr again = Label::create("x", QSizeF(), TextAlignment::Left, ":/scene_fixtures/not_a_font.ttf", 16);
    QVERIFY(again->texture());
}

QTEST_MAIN(TestSceneLabel)
#include "tst_scene_label.moc"
