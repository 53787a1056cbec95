#pragma once

#include <box2d/box2d.h>

#include <QQuickItem>

class Box2DBody;

// Material, filtering and contact signals of one collision shape of a body.
// The concrete fixtures build the shape from their own item geometry, in the
// body item's coordinates.
class Box2DFixture : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(float density READ density WRITE setDensity NOTIFY densityChanged)
    Q_PROPERTY(float friction READ friction WRITE setFriction NOTIFY frictionChanged)
    Q_PROPERTY(float restitution READ restitution WRITE setRestitution NOTIFY restitutionChanged)
    Q_PROPERTY(bool sensor READ isSensor WRITE setSensor NOTIFY sensorChanged)
    Q_PROPERTY(int categories READ categories WRITE setCategories NOTIFY categoriesChanged)
    Q_PROPERTY(int collidesWith READ collidesWith WRITE setCollidesWith NOTIFY collidesWithChanged)
    Q_PROPERTY(int groupIndex READ groupIndex WRITE setGroupIndex NOTIFY groupIndexChanged)
    // The body listing this fixture: a contact handler reaches the other
    // entity as other.body.target.
    Q_PROPERTY(Box2DBody *body READ getBody NOTIFY bodyChanged)
    Q_MOC_INCLUDE("physics/Box2DBody.h")

public:
    enum CategoryFlag {
        Category1 = 0x0001, Category2 = 0x0002, Category3 = 0x0004, Category4 = 0x0008,
        Category5 = 0x0010, Category6 = 0x0020, Category7 = 0x0040, Category8 = 0x0080,
        Category9 = 0x0100, Category10 = 0x0200, Category11 = 0x0400, Category12 = 0x0800,
        Category13 = 0x1000, Category14 = 0x2000, Category15 = 0x4000, Category16 = 0x8000,
        All = 0xFFFF, None = 0x0000
    };
    Q_DECLARE_FLAGS(CategoryFlags, CategoryFlag)
    Q_FLAG(CategoryFlags)

    explicit Box2DFixture(QQuickItem *parent = nullptr);
    ~Box2DFixture() override;

    float density() const { return m_fixtureDef.density; }
    void setDensity(float density);
    float friction() const { return m_fixtureDef.friction; }
    void setFriction(float friction);
    float restitution() const { return m_fixtureDef.restitution; }
    void setRestitution(float restitution);
    bool isSensor() const { return m_fixtureDef.isSensor; }
    void setSensor(bool sensor);
    // Category bits as ints, so that documents may write numbers as well as
    // Box.Category1 | Box.Category2; only the low 16 bits are kept.
    int categories() const { return m_fixtureDef.filter.categoryBits; }
    void setCategories(int categories);
    int collidesWith() const { return m_fixtureDef.filter.maskBits; }
    void setCollidesWith(int collidesWith);
    int groupIndex() const { return m_fixtureDef.filter.groupIndex; }
    void setGroupIndex(int groupIndex);

    void createFixture(b2Body *body);
    b2Fixture *fixture() const { return m_fixture; }

    // The body item that lists this fixture; it tells the fixture when its
    // Box2D fixture goes and when it goes itself.
    void attachToBody(Box2DBody *body);
    void detachFromBody();
    Box2DBody *getBody() const { return m_body; }
    void forgetFixture() { m_fixture = nullptr; }

    enum class ContactSignal { BeginContact, ContactChanged, EndContact, PreSolve, PostSolve };
    // Whether the signal has any receiver, handlers in documents included.
    bool isHeard(ContactSignal signal) const;

    void emitBeginContact(Box2DFixture *other, const QPointF &contactNormal);
    void emitContactChanged(Box2DFixture *other);
    void emitEndContact(Box2DFixture *other);
    void emitPreSolve(Box2DFixture *other);
    void emitPostSolve(Box2DFixture *other);

Q_SIGNALS:
    void densityChanged();
    void frictionChanged();
    void restitutionChanged();
    void sensorChanged();
    void categoriesChanged();
    void collidesWithChanged();
    void groupIndexChanged();
    void bodyChanged();

    void beginContact(Box2DFixture *other, QPointF contactNormal);
    void contactChanged(Box2DFixture *other);
    void endContact(Box2DFixture *other);
    void preSolve(Box2DFixture *other);
    void postSolve(Box2DFixture *other);

protected:
    virtual b2Shape *createShape() = 0;

    void connectNotify(const QMetaMethod &signal) override;
    void disconnectNotify(const QMetaMethod &signal) override;

    // Writes a polygon after checking what Box2D would otherwise assert on:
    // vertices that weld together or lie on one line. Returns false, with a
    // warning, when the polygon is refused and the shape left as it was.
    bool setPolygon(b2PolygonShape *shape, const b2Vec2 *vertices, int count) const;

    // The live shape when it may be rewritten in place now, else null.
    b2Shape *reshapeableShape() const;
    // After rewriting the live shape: new mass, new bounds in the broad phase.
    void shapeChanged();

private:
    void tellWorldReceiversChanged() const;

    b2FixtureDef m_fixtureDef;
    b2Fixture *m_fixture = nullptr;
    Box2DBody *m_body = nullptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Box2DFixture::CategoryFlags)
