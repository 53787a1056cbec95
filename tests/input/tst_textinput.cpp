/*
 * Runs a small QML game in a window and drives its text field with key events sent to the host,
 * then checks text, size, font name, opacity and drawn pixels. The game object lasts for the whole
 * run, but init() starts it and cleanup() stops it around each test, so the host, document and
 * field pointers must be fetched again every time. Keys go in through type() or QTest::keyClick(),
 * frames() advances the host, and pixelsLike() reads back what was drawn.
 */
#include "WindowedGame.h"
#include "host/DesktopHost.h"
#include "input/TextInputItem.h"

#include <QQuickItem>
#include <QTest>
#include <memory>

// A text field in a game in a real window: the host's keys edit it, the engine draws it.
class TestTextInput : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void typingReachesTheTextWhenDrawn();
    void enterAcceptsOnceAndClosingDoesNot();
    void widthSetOnTheItemIsAMinimum();
    void drawnTextAndPlaceholder();
    void opacityReachesTheField_data();
    void opacityReachesTheField();
    void fontNames_data();
    void fontNames();
    void plainTextInputTakesTypedText();

private:
    void frames(int count);
    void type(const QString &text);
    int pixelsLike(const QColor &color, const QRect &area);

    std::unique_ptr<WindowedGame> m_game;
    DesktopHost *m_host = nullptr;
    QQuickItem *m_document = nullptr;
    TextInputItem *m_field = nullptr;
};

void TestTextInput::initTestCase()
{
    // KELVO_TEST_DATA_DIR has to be a string literal, because it is joined to the path at compile
    // time.
    m_game = std::make_unique<WindowedGame>(QStringLiteral(KELVO_TEST_DATA_DIR "/fixtures/textinput"));
}

void TestTextInput::cleanupTestCase()
{
    m_game.reset();
}

void TestTextInput::init()
{
    QVERIFY(m_game->start(QSize(200, 100)));
    m_host = m_game->host();
    m_document = m_game->document();
    m_field = m_document->findChild<TextInputItem *>(QStringLiteral("field"));
    QVERIFY(m_field);
    // The engine field is asked for only after two ticks; the tests then use textField() without
    // checking it again.
    frames(2);
    QVERIFY(m_field->textField());
}

void TestTextInput::cleanup()
{
    m_game->stop();
}

void TestTextInput::frames(int count)
{
    for (int i = 0; i < count; ++i)
        m_host->frameTick();
}

void TestTextInput::type(const QString &text)
{
    // toLatin1() limits this to Latin-1 text, as other characters become 0. Upper case is sent
    // with Shift: "Ann" gives A with Shift, then n and n without.
    for (const QChar c : text)
        QTest::keyClick(m_host, c.toLatin1(), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
}

int TestTextInput::pixelsLike(const QColor &color, const QRect &area)
{
    const QImage frame = m_host->grabFrame();
    int count = 0;
    // QRect's bottom() and right() are the last row and column inside it, hence <=. QRect(10, 10,
    // 100, 30) covers x 10 to 109 and y 10 to 39. The area must lie within the frame.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = frame.pixelColor(x, y);
            // Each channel must differ by less than 40, so blended glyph edges count only when
            // close to the colour. For green (0,255,0), a pixel of (30,220,10) counts and
            // (0,215,0) does not.
            if (qAbs(pixel.red() - color.red()) < 40 && qAbs(pixel.green() - color.green()) < 40
                && qAbs(pixel.blue() - color.blue()) < 40)
                ++count;
        }
    }
    return count;
}

void TestTextInput::typingReachesTheTextWhenDrawn()
{
    m_field->openSoftwareInputPanel();
    QVERIFY(m_field->textField()->isAttachedWithIME());
    for (const char *key : {"a", "b", "c"}) {
        QTest::keyClick(m_host, key[0]);
        // One tick per key gives every intermediate text its own entry in the list compared below.
        frames(1);
    }
    QTest::keyClick(m_host, Qt::Key_Backspace);
    frames(1);
    QCOMPARE(m_document->property("texts").toStringList(), QStringList({"a", "ab", "abc", "ab"}));
    QCOMPARE(m_field->textField()->text(), QStringLiteral("ab"));
    // The keys went to the field, not to the game.
    QCOMPARE(m_document->findChild<QQuickItem *>(QStringLiteral("plain"))->property("text").toString(), QString());
}

void TestTextInput::enterAcceptsOnceAndClosingDoesNot()
{
    m_field->openSoftwareInputPanel();
    type(QStringLiteral("Ann"));
    QTest::keyClick(m_host, Qt::Key_Return);
    // No tick comes between the key and these checks: accepting, storing the text and detaching
    // must all be done when the key event returns.
    QCOMPARE(m_document->property("accepts").toInt(), 1);
    QCOMPARE(m_field->text(), QStringLiteral("Ann"));
    QVERIFY(!m_field->textField()->isAttachedWithIME());
    QTest::keyClick(m_host, Qt::Key_Return); // detached: nothing more
    QTest::keyClick(m_host, 'x');
    // Gives a late change a frame in which to show up before the values are compared again.
    frames(1);
    QCOMPARE(m_document->property("accepts").toInt(), 1);
    QCOMPARE(m_field->text(), QStringLiteral("Ann"));

    m_field->openSoftwareInputPanel();
    m_field->closeSoftwareInputPanel();
    QVERIFY(!m_field->textField()->isAttachedWithIME());
    QCOMPARE(m_document->property("accepts").toInt(), 1);
}

void TestTextInput::widthSetOnTheItemIsAMinimum()
{
    QCOMPARE(m_field->width(), 100.0);
    const qreal lineHeight = m_field->textField()->contentSize().height();
    QVERIFY(lineHeight > 0);
    QCOMPARE(m_field->height(), lineHeight); // only a width was set: a line high
    m_field->setText(QStringLiteral("a"));
    QCOMPARE(m_field->width(), 100.0);
    // Short, long, then short again shows that the growth is not kept: the width falls back to the
    // 100 it had at the start.
    m_field->setText(QStringLiteral("a rather longer name than fits"));
    QVERIFY(m_field->width() > 100);
    m_field->setText(QStringLiteral("b"));
    QCOMPARE(m_field->width(), 100.0);
}

void TestTextInput::drawnTextAndPlaceholder()
{
    const QRect fieldArea(10, 10, 100, 30);
    // No tick is needed here, since init() has already run two frames with the field empty.
    QVERIFY(pixelsLike(Qt::green, fieldArea) > 10); // the placeholder
    QCOMPARE(pixelsLike(Qt::red, fieldArea), 0);
    m_field->openSoftwareInputPanel();
    type(QStringLiteral("WWW"));
    frames(1);
    QVERIFY(pixelsLike(Qt::red, fieldArea) > 10);
    QCOMPARE(pixelsLike(Qt::green, fieldArea), 0);
}

void TestTextInput::opacityReachesTheField_data()
{
    QTest::addColumn<qreal>("opacity");
    QTest::addColumn<int>("fieldOpacity");
    QTest::addColumn<bool>("visible");
    QTest::newRow("transparent hides") << 0.0 << 0 << false;
    // 0.5 * 255 is 127.5 and the row expects 127, so the fraction is dropped, not rounded.
    QTest::newRow("half") << 0.5 << 127 << true;
    QTest::newRow("opaque") << 1.0 << 255 << true;
}

void TestTextInput::opacityReachesTheField()
{
    QFETCH(qreal, opacity);
    QFETCH(int, fieldOpacity);
    QFETCH(bool, visible);
    // Passing through 0.3 makes every row a real change; setting 1.0 on an item already at 1.0
    // would notify nobody.
    m_field->setOpacity(0.3);
    m_field->setOpacity(opacity);
    QCOMPARE(int(m_field->textField()->opacity()), fieldOpacity);
    QCOMPARE(m_field->getEngineNode()->isVisible(), visible);
}

void TestTextInput::fontNames_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("weight");
    QTest::addColumn<QString>("engineName");
    QTest::newRow("family") << "DejaVu Sans" << int(QFont::Normal) << "DejaVu Sans";
    QTest::newRow("bold family") << "DejaVu Sans" << int(QFont::Bold) << "DejaVu Sans-Bold";
    // A font file keeps its name even when bold, with no "-Bold" added, and the upper-case
    // extension must be recognised too.
    QTest::newRow("bold font file") << "fonts/Title.TTF" << int(QFont::Bold) << "fonts/Title.TTF";
}

void TestTextInput::fontNames()
{
    QFETCH(QString, family);
    QFETCH(int, weight);
    QFETCH(QString, engineName);
    QFont font;
    font.setFamily(family);
    font.setWeight(QFont::Weight(weight));
    font.setPixelSize(20);
    m_field->setFont(font);
    QCOMPARE(m_field->textField()->fontName(), engineName);
}

void TestTextInput::plainTextInputTakesTypedText()
{
    auto *plain = m_document->findChild<QQuickItem *>(QStringLiteral("plain"));
    // Key events go to the item with active focus, so the plain input must have it before typing
    // starts.
    plain->forceActiveFocus();
    type(QStringLiteral("Hi there"));
    QTest::keyClick(m_host, Qt::Key_Backspace);
    QCOMPARE(plain->property("text").toString(), QStringLiteral("Hi ther"));
}

QTEST_MAIN(TestTextInput)
#include "tst_textinput.moc"
