#include "../audio/AudioTestTools.h"

#include "app/KelvoApplication.h"
#include "app/KelvoLauncher.h"
#include "app/QmlApplicationViewer.h"
#include "audio/SoundEffect.h"
#include "bridge/EngineScene.h"
#include "bridge/EngineSpriteManager.h"
#include "bridge/EngineWrapper.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "engine/TouchDispatcher.h"
#include "host/HeadlessHost.h"
#include "physics/Box2DBody.h"
#include "physics/Box2DFixture.h"
#include "physics/Box2DWorld.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

const QString gameDirectory = QStringLiteral(KELVO_DEMO_DIR);
// Wider than the game's 3:2, so the letterboxed scene sits off the window's left edge.
constexpr QSize windowSize(1136, 640);
constexpr qreal pixelsPerMeter = 32;
constexpr qreal ballRadius = 12;

bool fuzzyEqual(const QPointF &a, const QPointF &b, qreal tolerance = 0.01)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}

QString text(const QPointF &point)
{
    return QStringLiteral("(%1, %2)").arg(point.x()).arg(point.y());
}

bool closeTo(const QColor &actual, const QColor &expected, int tolerance)
{
    return std::abs(actual.red() - expected.red()) <= tolerance && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

bool isDescendant(const engine::Node *node, const engine::Node *ancestor)
{
    for (const engine::Node *up = node ? node->parent() : nullptr; up; up = up->parent()) {
        if (up == ancestor)
            return true;
    }
    return false;
}

qint64 fileSize(const QString &path)
{
    return QFileInfo(path).size();
}

// Whether the disk driver's 16-bit output holds a loud sample between the two byte offsets.
bool loudBetween(const QString &path, qint64 from, qint64 to)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(from & ~qint64(1)))
        return false;
    const QByteArray raw = file.read(to - (from & ~qint64(1)));
    const auto *samples = reinterpret_cast<const qint16 *>(raw.constData());
    for (qsizetype i = 0; i < raw.size() / qsizetype(sizeof(qint16)); ++i) {
        if (std::abs(int(samples[i])) > audiotest::DiskOutput::kLoud)
            return true;
    }
    return false;
}

} // namespace

// The demo game, driven frame by frame in the headless host: a tap on the throw button follows the whole road
// through the module, from the engine's touch to the ball's pixels, its sound and its removal.
class RoadOfOneEvent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void aTapThrowsABallThatFallsBouncesAndIsTakenBack();

private:
    void startGame();
    void tap(QQuickItem *item);
    void muteTheMusic();
    void throwBall(QObject **thrown);
    void checkEngineNodes(QObject *ball);
    void checkBodyAtEntity(QObject *ball);
    void followTheFallToTheGround(QObject *ball);
    void checkTheBounceWasHeard(QObject *ball);
    void checkBallPixels(QObject *ball);
    void removeIntoThePool(QObject *ball);
    void reuseFromThePool(QObject *ball);
    void destroyAndLeaveTheEngineTree(QObject *ball);

    QPointF ballCentreInWindow(QObject *ball) const;
    QColor pictureColour(QObject *ball) const;
    QQuickItem *item(const char *objectName) const;
    QObject *entityManager() const { return item("gameWindow")->findChild<QObject *>(QStringLiteral("entityManager")); }
    QVariant call(QObject *object, const char *method, const QVariant &argument = QVariant()) const;

    QString m_startDirectory;
    QTemporaryDir m_storage;
    QString m_audioFile;
    std::unique_ptr<KelvoLauncher> m_launcher;
    std::unique_ptr<HeadlessHost> m_host;
    QQuickItem *m_root = nullptr;
    EngineWrapper *m_wrapper = nullptr;
    // Byte offsets into the disk driver's output.
    qint64 m_quietFrom = 0;
    qint64 m_contactAt = 0;
};

void RoadOfOneEvent::initTestCase()
{
    QVERIFY(m_storage.isValid());
    // Settings and storage of this run stay in a directory of its own: the music switch starts on every run.
    for (const char *variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, QFile::encodeName(m_storage.path()));
    m_audioFile = m_storage.filePath(QStringLiteral("mixed.raw"));
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(m_audioFile));
    m_startDirectory = QDir::currentPath();
    QDir::setCurrent(gameDirectory);
}

void RoadOfOneEvent::cleanupTestCase()
{
    m_host.reset();
    m_launcher.reset();
    engine::AudioEngine::end();
    QDir::setCurrent(m_startDirectory);
}

QQuickItem *RoadOfOneEvent::item(const char *objectName) const
{
    if (m_root->objectName() == QLatin1String(objectName))
        return m_root;
    return m_root->findChild<QQuickItem *>(QLatin1String(objectName));
}

QVariant RoadOfOneEvent::call(QObject *object, const char *method, const QVariant &argument) const
{
    QVariant result;
    if (argument.isValid())
        QMetaObject::invokeMethod(object, method, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, argument));
    else
        QMetaObject::invokeMethod(object, method, Q_RETURN_ARG(QVariant, result));
    return result;
}

void RoadOfOneEvent::startGame()
{
    engine::Director::resetInstance();
    m_launcher = std::make_unique<KelvoLauncher>(QDir(gameDirectory).filePath(QStringLiteral("qml/main.qml")));
    m_host = std::make_unique<HeadlessHost>(*m_launcher, windowSize);
    QVERIFY(m_host->start());
    QVERIFY(m_launcher->application());
    m_root = m_launcher->application()->declarativeView()->rootObject();
    QVERIFY(m_root);
    m_wrapper = m_launcher->application()->engineWrapper();
    QVERIFY(m_wrapper);
    // The game would throw by itself until the first tap; this ball is to be the only one.
    m_root->setProperty("autoThrow", false);
    QCOMPARE(QDir::current(), QDir(gameDirectory));
    m_host->step(10);
    QCOMPARE(call(entityManager(), "getEntityArrayByType", QStringLiteral("ball")).toList().size(), 0);
}

// A finger down on the item's centre and up again, one frame each, through the engine's touch dispatcher.
void RoadOfOneEvent::tap(QQuickItem *target)
{
    const QPointF inView = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    const qreal height = engine::Director::instance().windowSize().height();
    auto touch = std::make_shared<engine::Touch>(1, QPointF(inView.x(), height - inView.y()), height);
    engine::TouchDispatcher &dispatcher = engine::Director::instance().touchDispatcher();
    dispatcher.touchesBegan(engine::TouchSet{touch});
    m_host->step(1);
    dispatcher.touchesEnded(engine::TouchSet{touch});
    m_host->step(1);
}

// The music started by itself once the settings were loaded; everything heard after it is muted is the game's effects.
void RoadOfOneEvent::muteTheMusic()
{
    QVERIFY(engine::AudioEngine::instance().isBackgroundMusicPlaying());
    QCOMPARE(engine::AudioEngine::instance().driverName(), QStringLiteral("disk"));
    QObject *settings = item("gameWindow")->property("settings").value<QObject *>();
    QVERIFY(settings);
    QCOMPARE(settings->property("musicEnabled").toBool(), true);

    tap(item("musicSwitch"));
    QCOMPARE(settings->property("musicEnabled").toBool(), false);
    QVERIFY(engine::AudioEngine::instance().isBackgroundMusicPaused());
    QCOMPARE(item("musicSwitch")->property("musicOn").toBool(), false);

    // The device mixes ahead of time: what was mixed before the pause must be out of the way.
    const qint64 pausedAt = fileSize(m_audioFile);
    const audiotest::MixerFormat format = audiotest::openMixerFormat();
    QVERIFY(format.sixteenBit);
    const qint64 bytesPerSecond = qint64(format.frequency) * format.channels * 2;
    QTRY_VERIFY_WITH_TIMEOUT(fileSize(m_audioFile) > pausedAt + bytesPerSecond / 2, 5000);
    m_quietFrom = fileSize(m_audioFile);
}

// The tap is a click of the button's mouse area, and the manager makes a ball, or takes one from its
// pool, registered under an id of its own where the finger was.
void RoadOfOneEvent::throwBall(QObject **thrown)
{
    QQuickItem *button = item("throwButton");
    QSignalSpy clicks(item("throwMouseArea"), SIGNAL(clicked(QQuickMouseEvent *)));
    const QPointF tapInScene = item("scene")->mapFromItem(button, QPointF(button->width() / 2, button->height() / 2));

    tap(button);
    QCOMPARE(clicks.size(), 1);

    auto *ball = qobject_cast<QQuickItem *>(call(entityManager(), "getLastAddedEntity").value<QObject *>());
    QVERIFY(ball);
    const QString entityId = ball->property("entityId").toString();
    QVERIFY(!entityId.isEmpty());
    // Unique among the registered entities, by which the manager finds it.
    QCOMPARE(call(entityManager(), "getEntityById", entityId).value<QObject *>(), ball);
    const QVariantList balls = call(entityManager(), "getEntityArrayByType", QStringLiteral("ball")).toList();
    QCOMPARE(balls.size(), 1);
    // The ball moved for at most one frame since it was made.
    const QPointF centre(ball->x() + ballRadius, ball->y() + ballRadius);
    QVERIFY2(fuzzyEqual(centre, tapInScene, 4), qPrintable(text(centre) + QStringLiteral(" for a tap at ") + text(tapInScene)));
    *thrown = ball;
}

// A plain node for the entity and, under it, the image's node carrying its sprite.
void RoadOfOneEvent::checkEngineNodes(QObject *ball)
{
    const engine::NodePtr entityNode = m_wrapper->getNodeFromObject(ball);
    QVERIFY(entityNode);
    QVERIFY(!entityNode->isDrawable());
    QVERIFY(isDescendant(entityNode.get(), m_wrapper->getRootEngineNode()));
    auto *image = ball->findChild<QQuickItem *>(QStringLiteral("ballImage"));
    QVERIFY(image);
    const engine::NodePtr imageNode = m_wrapper->getNodeFromObject(image);
    QVERIFY(imageNode);
    QCOMPARE(imageNode->parent(), entityNode.get());
    const engine::SpritePtr sprite = EngineSpriteManager::getSpriteFromNode(imageNode.get());
    QVERIFY(sprite);
    QVERIFY(sprite->isVisible());
}

// The Box2D body and its circle exist at the entity's position.
void RoadOfOneEvent::checkBodyAtEntity(QObject *ball)
{
    auto *ballItem = qobject_cast<QQuickItem *>(ball);
    auto *body = ball->findChild<Box2DBody *>(QStringLiteral("ballBody"));
    QVERIFY(body && body->body());
    QVERIFY(body->body()->IsEnabled());
    QCOMPARE(body->body()->GetType(), b2_dynamicBody);
    const b2Vec2 position = body->body()->GetPosition();
    QVERIFY2(fuzzyEqual(QPointF(position.x, position.y),
                        QPointF(ballItem->x() / pixelsPerMeter, -ballItem->y() / pixelsPerMeter), 0.001),
             qPrintable(text(QPointF(position.x, position.y))));
    auto *circle = ball->findChild<Box2DFixture *>(QStringLiteral("ballCircle"));
    QVERIFY(circle && circle->fixture());
    QCOMPARE(circle->fixture()->GetBody(), body->body());
    QCOMPARE(circle->fixture()->GetShape()->GetType(), b2Shape::e_circle);
    QCOMPARE(circle->fixture()->GetShape()->m_radius, float(ballRadius / pixelsPerMeter));
}

// Each frame the step moves the item down and its node follows in that very frame, until the world
// reports the contact with the ground once; the ball's handler plays its sound.
void RoadOfOneEvent::followTheFallToTheGround(QObject *ball)
{
    auto *ballItem = qobject_cast<QQuickItem *>(ball);
    auto *circle = ball->findChild<Box2DFixture *>(QStringLiteral("ballCircle"));
    auto *ground = item("ground")->findChild<Box2DFixture *>(QStringLiteral("groundFixture"));
    QVERIFY(circle && ground);
    auto *bounceEffect = ball->findChild<SoundEffect *>();
    QVERIFY(bounceEffect);
    QVERIFY(!bounceEffect->isPlaying());
    QSignalSpy contacts(circle, &Box2DFixture::beginContact);
    QSignalSpy separations(circle, &Box2DFixture::endContact);
    const engine::NodePtr node = m_wrapper->getNodeFromObject(ball);

    qreal lastY = ballItem->y();
    int frames = 0;
    for (; frames < 240 && contacts.isEmpty(); ++frames) {
        m_contactAt = fileSize(m_audioFile);
        m_host->step(1);
        QVERIFY2(fuzzyEqual(node->position(), QPointF(ballItem->x(), -ballItem->y())),
                 qPrintable(QStringLiteral("frame %1: node at %2, item at %3")
                                .arg(frames)
                                .arg(text(node->position()), text(ballItem->position()))));
        // Frames step faster than the device mixes: let it write some of the fall, so that the silence
        // before the contact is really listened to.
        if (frames == 10)
            QTRY_VERIFY_WITH_TIMEOUT(fileSize(m_audioFile) > m_quietFrom, 5000);
        if (contacts.isEmpty()) {
            QVERIFY2(ballItem->y() > lastY, qPrintable(QStringLiteral("frame %1: y %2 after %3").arg(frames).arg(ballItem->y()).arg(lastY)));
            QVERIFY(!bounceEffect->isPlaying());
        }
        lastY = ballItem->y();
    }
    QVERIFY2(!contacts.isEmpty(), "the ball never reached the ground");
    QVERIFY2(frames > 20, "the ball should fall for a while before it lands");
    QCOMPARE(contacts.size(), 1);
    QCOMPARE(contacts.at(0).at(0).value<Box2DFixture *>(), ground);
    QVERIFY(bounceEffect->isPlaying());

    // One contact, one begin: nothing more arrives while the two keep touching.
    for (int more = 0; more < 30 && separations.isEmpty(); ++more)
        m_host->step(1);
    QCOMPARE(contacts.size(), 1);
}

// The effect reached the speakers: silence while the ball fell, sound from the contact on.
void RoadOfOneEvent::checkTheBounceWasHeard(QObject *ball)
{
    // Sound plays in real time, which no stepping of frames can hurry.
    const QPointer<SoundEffect> bounceEffect = ball->findChild<SoundEffect *>();
    QTRY_VERIFY_WITH_TIMEOUT(!bounceEffect || !bounceEffect->isPlaying(), 5000);
    const qint64 endOfEffect = fileSize(m_audioFile);
    QVERIFY(m_contactAt > m_quietFrom);
    QVERIFY2(!loudBetween(m_audioFile, m_quietFrom, m_contactAt), "something was heard before the ball landed");
    QVERIFY2(loudBetween(m_audioFile, m_contactAt, endOfEffect), "the bounce was not heard");
}

QPointF RoadOfOneEvent::ballCentreInWindow(QObject *ball) const
{
    auto *circle = ball->findChild<Box2DFixture *>(QStringLiteral("ballCircle"));
    const b2Fixture *fixture = circle->fixture();
    const auto *shape = static_cast<const b2CircleShape *>(fixture->GetShape());
    const b2Vec2 centre = fixture->GetBody()->GetWorldPoint(shape->m_p);
    return item("scene")->mapToScene(QPointF(centre.x * pixelsPerMeter, -centre.y * pixelsPerMeter));
}

// The middle of the picture the ball is drawn with.
QColor RoadOfOneEvent::pictureColour(QObject *ball) const
{
    const QImage picture(QDir(gameDirectory)
                             .filePath(QStringLiteral("qml/assets/ball_%1.png").arg(ball->property("colour").toString())));
    return picture.isNull() ? QColor() : picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

// Drawn: the frame shows the ball's colour where the physics says its centre is.
void RoadOfOneEvent::checkBallPixels(QObject *ball)
{
    const QColor ballColour = pictureColour(ball);
    QVERIFY(ballColour.isValid());

    m_host->step(1);
    const QImage frame = m_host->grabFrame();
    QCOMPARE(frame.size(), windowSize);
    const QPoint centre = ballCentreInWindow(ball).toPoint();
    QVERIFY(QRect(QPoint(0, 0), windowSize).contains(centre));
    const QColor drawn = frame.pixelColor(centre);
    QVERIFY2(closeTo(drawn, ballColour, 16),
             qPrintable(QStringLiteral("at %1: %2, expected %3")
                            .arg(text(centre), drawn.name(), ballColour.name())));
    // A ball's width away the scene is there again.
    const QColor beside = frame.pixelColor(centre + QPoint(0, -int(4 * ballRadius)));
    QVERIFY2(!closeTo(beside, ballColour, 40), qPrintable(beside.name()));
}

// Pooled: the ball's own timer or its leaving the scene hands it back; hidden, its body off.
void RoadOfOneEvent::removeIntoThePool(QObject *ball)
{
    const engine::NodePtr node = m_wrapper->getNodeFromObject(ball);
    auto *body = ball->findChild<Box2DBody *>(QStringLiteral("ballBody"));
    for (int frames = 0; frames < 600 && !ball->property("__pooled").toBool(); ++frames)
        m_host->step(1);
    QVERIFY2(ball->property("__pooled").toBool(), "the ball was never taken back");
    QCOMPARE(call(entityManager(), "getEntityArrayByType", QStringLiteral("ball")).toList().size(), 0);
    QCOMPARE(call(entityManager(), "getPooledEntityArrayByType", QStringLiteral("ball")).toList().size(), 1);
    m_host->step(1);
    QVERIFY(!qobject_cast<QQuickItem *>(ball)->isVisible());
    QVERIFY(!node->isVisible());
    QVERIFY(!body->body()->IsEnabled());
}

// Thrown again, the pooled ball comes back under a new id, shown, where the finger is, its body on.
void RoadOfOneEvent::reuseFromThePool(QObject *ball)
{
    QObject *again = nullptr;
    throwBall(&again);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(again, ball);
    QCOMPARE(ball->property("colour").toString(), QStringLiteral("blue"));
    const engine::NodePtr node = m_wrapper->getNodeFromObject(ball);
    QVERIFY(node->isVisible());
    QVERIFY(EngineSpriteManager::getSpriteFromNode(m_wrapper->getNodeFromObject(ball->findChild<QQuickItem *>(QStringLiteral("ballImage"))).get()));
    checkBodyAtEntity(ball);
    QVERIFY(fuzzyEqual(node->position(), QPointF(qobject_cast<QQuickItem *>(ball)->x(), -qobject_cast<QQuickItem *>(ball)->y())));
    // Drawn again in full, in its new colour: the last life's fading is gone.
    m_host->step(10);
    checkBallPixels(ball);
}

// Destroyed: without pooling the ball is deleted, its nodes leave the engine tree and are released, the
// wrapper forgets it and the world loses its body; the frame no longer shows it.
void RoadOfOneEvent::destroyAndLeaveTheEngineTree(QObject *ball)
{
    QPointer<QObject> watched(ball);
    auto *image = ball->findChild<QQuickItem *>(QStringLiteral("ballImage"));
    std::weak_ptr<engine::Node> entityNode = m_wrapper->getNodeFromObject(ball);
    std::weak_ptr<engine::Node> imageNode = m_wrapper->getNodeFromObject(image);
    std::weak_ptr<engine::Node> sprite = EngineSpriteManager::getSpriteFromNode(imageNode.lock().get());
    QVERIFY(!sprite.expired());
    auto *world = item("world") ? qobject_cast<Box2DWorld *>(item("world")) : nullptr;
    QVERIFY(world);
    const int bodies = world->world()->GetBodyCount();
    m_host->step(20);
    const QPoint centre = ballCentreInWindow(ball).toPoint();
    const QColor ballColour = pictureColour(ball);
    QVERIFY(ballColour.isValid());
    QVERIFY(closeTo(m_host->grabFrame().pixelColor(centre), ballColour, 16));

    entityManager()->setProperty("poolingEnabled", false);
    QMetaObject::invokeMethod(ball, "removeEntity");
    m_host->step(1);
    QVERIFY(watched.isNull());
    QVERIFY(entityNode.expired());
    QVERIFY(imageNode.expired());
    QVERIFY(sprite.expired());
    QVERIFY(!m_wrapper->getNodeFromObject(ball));
    QVERIFY(!m_wrapper->getNodeFromObject(image));
    QCOMPARE(world->world()->GetBodyCount(), bodies - 1);
    QCOMPARE(call(entityManager(), "getEntityArrayByType", QStringLiteral("ball")).toList().size(), 0);

    m_host->step(1);
    const QColor drawn = m_host->grabFrame().pixelColor(centre);
    QVERIFY2(!closeTo(drawn, ballColour, 40), qPrintable(drawn.name()));
}

void RoadOfOneEvent::aTapThrowsABallThatFallsBouncesAndIsTakenBack()
{
    startGame();
    if (QTest::currentTestFailed())
        return;
    muteTheMusic();
    if (QTest::currentTestFailed())
        return;
    QObject *ball = nullptr;
    throwBall(&ball);
    if (QTest::currentTestFailed())
        return;

    using Check = void (RoadOfOneEvent::*)(QObject *);
    for (Check check : {&RoadOfOneEvent::checkEngineNodes, &RoadOfOneEvent::checkBodyAtEntity,
                        &RoadOfOneEvent::followTheFallToTheGround, &RoadOfOneEvent::checkTheBounceWasHeard,
                        &RoadOfOneEvent::checkBallPixels, &RoadOfOneEvent::removeIntoThePool,
                        &RoadOfOneEvent::reuseFromThePool, &RoadOfOneEvent::destroyAndLeaveTheEngineTree}) {
        (this->*check)(ball);
        if (QTest::currentTestFailed())
            return;
    }
}

QTEST_MAIN(RoadOfOneEvent)
#include "tst_road_of_one_event.moc"
