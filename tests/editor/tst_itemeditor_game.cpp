#include "GameFixture.h"

#include "engine/Director.h"
#include "engine/Touch.h"
#include "engine/TouchDispatcher.h"
#include "engine/TouchSet.h"

#include <QQuickItem>
#include <QtTest>

namespace {

// One finger on the engine's touch dispatcher, in scene points (the 480x320 scene fills the 480x320 window).
class Finger
{
public:
    explicit Finger(GameFixture &game) : m_game(game) {}

    void drag(const QPointF &from, const QPointF &to)
    {
        m_touch = std::make_shared<engine::Touch>(1, engineLocation(from), windowHeight());
        dispatcher().touchesBegan(engine::TouchSet{m_touch});
        m_game.step(1);
        for (int i = 1; i <= 8; ++i) {
            m_touch->moveTo(engineLocation(from + (to - from) * i / 8));
            dispatcher().touchesMoved(engine::TouchSet{m_touch});
            m_game.step(1);
        }
        dispatcher().touchesEnded(engine::TouchSet{m_touch});
        m_game.step(1);
    }

private:
    static engine::TouchDispatcher &dispatcher() { return engine::Director::instance().touchDispatcher(); }
    static qreal windowHeight() { return engine::Director::instance().windowSize().height(); }
    static QPointF engineLocation(const QPointF &p) { return QPointF(p.x(), windowHeight() - p.y()); }

    GameFixture &m_game;
    std::shared_ptr<engine::Touch> m_touch;
};

QByteArray enemy(const QByteArray &id)
{
    return "Item { objectName: \"" + id + "\"; property real speed: 10; property color tint: \"#80ff0000\"\n"
           "    EditableComponent { editableType: \"enemy\"\n"
           "        properties: { \"speed\": { \"min\": 0, \"max\": 100 }, \"tint\": {} } } }\n";
}

const QByteArray scene = "Rectangle { anchors.fill: parent; color: \"black\" }\n"
                         "ItemEditor { id: itemEditor; x: 300; width: 180; height: 320 }\n"
                         + enemy("first") + enemy("second");

// The middle of the left or right end of a slider's groove, in scene points.
QPointF grooveEnd(QQuickItem *slider, bool right)
{
    return slider->mapToScene(QPointF(right ? slider->width() - 2 : 2, slider->height() / 2));
}

} // namespace

// The item editor in a running game, drawn by the engine and driven by touches on its own controls.
class ItemEditorGameTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sliderTunesEveryEnemyAndColourKeepsAlpha()
    {
        GameFixture game;
        if (!game.start(QSize(480, 320), scene))
            QSKIP("no OpenGL context");
        game.step(10);
        QQuickItem *first = game.item(QStringLiteral("first"));
        QQuickItem *second = game.item(QStringLiteral("second"));
        QQuickItem *speed = game.item(QStringLiteral("enemy/speed"));
        QQuickItem *tint = game.item(QStringLiteral("enemy/tint"));
        QVERIFY(first && second && speed && tint);
        // The panel is drawn: its dark background lies below the header.
        const QColor panel = game.pixel(470, 310);
        QVERIFY2(panel.red() > 20 && panel.red() < 60 && qAbs(panel.red() - panel.blue()) < 8, qPrintable(panel.name()));

        Finger finger(game);
        auto *slider = speed->property("slider").value<QQuickItem *>();
        finger.drag(grooveEnd(slider, false), grooveEnd(slider, true));
        QCOMPARE(first->property("speed").toDouble(), 100.0);
        QCOMPARE(second->property("speed").toDouble(), 100.0);

        // Red pulled to nothing: the colour keeps its alpha on every enemy.
        auto *picker = tint->property("picker").value<QQuickItem *>();
        const QVariantList channels = picker->property("__channels").toList();
        QCOMPARE(channels.size(), 3);
        auto *red = channels.at(0).value<QQuickItem *>();
        finger.drag(grooveEnd(red, true), grooveEnd(red, false));
        for (QQuickItem *enemy : {first, second}) {
            const QColor colour = enemy->property("tint").value<QColor>();
            QCOMPARE(colour.red(), 0);
            QCOMPARE(colour.alpha(), 0x80);
        }
    }
};

QTEST_MAIN(ItemEditorGameTest)
#include "tst_itemeditor_game.moc"
