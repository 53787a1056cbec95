/*
 * Keeps a fixture's material and filter settings in m_fixtureDef, so that they can be set before a
 * Box2D fixture exists, and forwards later changes to the live one. createFixture asks the derived
 * class for a shape, tests it against conditions Box2D asserts on, and links the new fixture back
 * to this item. Reshaping in place goes through reshapeableShape, then a rewrite of the shape,
 * then shapeChanged. Contact signals are emitted only when isHeard finds a receiver, and
 * connecting or disconnecting one is reported to the world.
 */
#include "physics/Box2DFixture.h"

#include "physics/Box2DBody.h"
#include "physics/Box2DWorld.h"

#include <QDebug>
#include <QtCore/private/qmetaobject_p.h>
#include <QtCore/private/qobject_p.h>
#include <QtQml/private/qqmldata_p.h>

#include <cmath>

namespace {

// The hull Box2D builds from welded vertices (gift wrapping, as in
// b2PolygonShape::Set), so that the check refuses exactly what it would.
int convexHull(const b2Vec2 *points, int count, b2Vec2 *hull)
{
    // The rightmost point, the lowest one on a tie, is sure to be a hull corner and so can start
    // the walk.
    int rightmost = 0;
    for (int i = 1; i < count; ++i) {
        if (points[i].x > points[rightmost].x
            || (points[i].x == points[rightmost].x && points[i].y < points[rightmost].y))
            rightmost = i;
    }
    int size = 0;
    int current = rightmost;
    // The bound keeps hull from overflowing should rounding stop the walk from coming back to its
    // start.
    while (size < b2_maxPolygonVertices) {
        hull[size] = points[current];
        int next = 0;
        for (int j = 1; j < count; ++j) {
            if (next == current) {
                next = j;
                continue;
            }
            const b2Vec2 r = points[next] - hull[size];
            const b2Vec2 v = points[j] - hull[size];
            // A negative cross product means point j lies clockwise of the edge tried so far, so
            // the hull runs counter-clockwise. On a tie the farther point wins, which drops points
            // in the middle of an edge.
            const float c = b2Cross(r, v);
            if (c < 0.0f || (c == 0.0f && v.LengthSquared() > r.LengthSquared()))
                next = j;
        }
        ++size;
        current = next;
        if (next == rightmost)
            break;
    }
    return size;
}

// Sums a fan of triangles around the first point: a unit square gives 0.5 + 0.5 = 1. The winding
// does not matter, and fewer than three points yield 0.
float polygonArea(const b2Vec2 *points, int count)
{
    float area = 0.0f;
    for (int i = 1; i + 1 < count; ++i)
        area += 0.5f * b2Cross(points[i] - points[0], points[i + 1] - points[0]);
    return std::fabs(area);
}

bool isDegeneratePolygon(const b2Vec2 *vertices, int count)
{
    b2Vec2 unique[b2_maxPolygonVertices];
    int uniqueCount = 0;
    // With Box2D's default slop of 0.005 m, vertices closer than 2.5 mm count as one.
    const float weldDistance = 0.5f * b2_linearSlop;
    for (int i = 0; i < count && i < b2_maxPolygonVertices; ++i) {
        bool welded = false;
        for (int j = 0; j < uniqueCount && !welded; ++j)
            welded = b2DistanceSquared(vertices[i], unique[j]) < weldDistance * weldDistance;
        if (!welded)
            unique[uniqueCount++] = vertices[i];
    }
    if (uniqueCount < 3)
        return true;
    b2Vec2 hull[b2_maxPolygonVertices];
    // Points on one line leave a hull of two: (0,0), (1,0), (2,0) keeps only the ends. The negated
    // comparison below also refuses an area that is NaN.
    const int hullSize = convexHull(unique, uniqueCount, hull);
    // Box2D's centroid computation asserts on a hull without area.
    return hullSize < 3 || !(polygonArea(hull, hullSize) > 10.0f * b2_epsilon);
}

// Adds one shape's share in body coordinates, with the inertia taken about the body's origin. The
// moment sums mass times centre and is divided by the total mass later.
void addMass(const b2Shape *shape, float density, float &mass, b2Vec2 &moment, float &inertia)
{
    if (density == 0.0f)
        return;
    b2MassData data;
    shape->ComputeMass(&data, density);
    mass += data.mass;
    moment += data.mass * data.center;
    inertia += data.I;
}

// What b2Body::ResetMassData would compute with `shape` added (or put in the
// place of `replaced`), checked where Box2D asserts: a shape of no finite size,
// or one so far from its body that the inertia about the centre of mass
// cancels out in float arithmetic.
bool massDataIsSound(const b2Body *body, const b2Shape *shape, float density, const b2Fixture *replaced)
{
    // Tested for every type of body, since the broad phase needs bounds even where mass plays no
    // part.
    b2AABB bounds;
    shape->ComputeAABB(&bounds, b2Transform(b2Vec2_zero, b2Rot(0.0f)), 0);
    if (!bounds.IsValid() || !std::isfinite(shape->m_radius))
        return false;
    // Box2D derives mass from fixtures for dynamic bodies only.
    if (body->GetType() != b2_dynamicBody)
        return true;
    float mass = 0.0f;
    float inertia = 0.0f;
    b2Vec2 moment = b2Vec2_zero;
    for (const b2Fixture *fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext()) {
        if (fixture != replaced)
            addMass(fixture->GetShape(), fixture->GetDensity(), mass, moment, inertia);
    }
    addMass(shape, density, mass, moment, inertia);
    if (!std::isfinite(mass) || !std::isfinite(inertia) || !moment.IsValid())
        return false;
    // Moves the inertia from the body's origin to the centre of mass. A 2 kg shape 3 m away with
    // an inertia of 0.5 about its own centre gives 18.5 - 18 = 0.5. At 10000 m the sum is near
    // 2e8, where floats are 16 apart, so the 0.5 is lost and the shape is refused.
    if (inertia > 0.0f && !body->IsFixedRotation()) {
        const b2Vec2 centre = mass > 0.0f ? (1.0f / mass) * moment : b2Vec2_zero;
        return inertia - mass * b2Dot(centre, centre) > 0.0f;
    }
    return true;
}

// The array must follow the order of ContactSignal, whose values index it. The indices count
// signals alone, as isSignalConnected expects, and are looked up once.
int signalIndexOf(Box2DFixture::ContactSignal signal)
{
    static const int indices[] = {
        QMetaObjectPrivate::signalIndex(QMetaMethod::fromSignal(&Box2DFixture::beginContact)),
        QMetaObjectPrivate::signalIndex(QMetaMethod::fromSignal(&Box2DFixture::contactChanged)),
        QMetaObjectPrivate::signalIndex(QMetaMethod::fromSignal(&Box2DFixture::endContact)),
        QMetaObjectPrivate::signalIndex(QMetaMethod::fromSignal(&Box2DFixture::preSolve)),
        QMetaObjectPrivate::signalIndex(QMetaMethod::fromSignal(&Box2DFixture::postSolve)),
    };
    return indices[int(signal)];
}

bool isContactSignal(const QMetaMethod &signal)
{
    const int index = QMetaObjectPrivate::signalIndex(signal);
    for (auto contactSignal : {Box2DFixture::ContactSignal::BeginContact, Box2DFixture::ContactSignal::ContactChanged,
                               Box2DFixture::ContactSignal::EndContact, Box2DFixture::ContactSignal::PreSolve,
                               Box2DFixture::ContactSignal::PostSolve}) {
        if (signalIndexOf(contactSignal) == index)
            return true;
    }
    return false;
}

} // namespace

Box2DFixture::Box2DFixture(QQuickItem *parent)
    : QQuickItem(parent)
{
}

Box2DFixture::~Box2DFixture()
{
    if (m_body)
        m_body->removeFixture(this);
}

void Box2DFixture::attachToBody(Box2DBody *body)
{
    if (m_body == body)
        return;
    m_body = body;
    Q_EMIT bodyChanged();
}

void Box2DFixture::detachFromBody()
{
    if (!m_body)
        return;
    m_body = nullptr;
    Q_EMIT bodyChanged();
}

void Box2DFixture::setDensity(float density)
{
    if (m_fixtureDef.density == density)
        return;
    // Box2D asserts on such a density and would give the body a broken mass.
    if (!std::isfinite(density) || density < 0.0f) {
        qWarning().nospace() << "Box2DFixture: WARNING: density must be finite and not negative, "
                             << density << " ignored";
        return;
    }
    // The fixture is passed as its own replacement so that its mass is not counted twice, at the
    // old density and the new.
    if (m_fixture && !massDataIsSound(m_fixture->GetBody(), m_fixture->GetShape(), density, m_fixture)) {
        qWarning().nospace() << "Box2DFixture: WARNING: with density " << density
                             << " the body's mass cannot be computed, ignored";
        return;
    }
    m_fixtureDef.density = density;
    if (m_fixture) {
        m_fixture->SetDensity(density);
        // SetDensity alone leaves the body's mass as it was.
        m_fixture->GetBody()->ResetMassData();
    }
    Q_EMIT densityChanged();
}

void Box2DFixture::setFriction(float friction)
{
    if (m_fixtureDef.friction == friction)
        return;
    m_fixtureDef.friction = friction;
    // Box2D mixes friction when a contact begins, so pairs already in contact keep the old value.
    if (m_fixture)
        m_fixture->SetFriction(friction);
    Q_EMIT frictionChanged();
}

void Box2DFixture::setRestitution(float restitution)
{
    if (m_fixtureDef.restitution == restitution)
        return;
    m_fixtureDef.restitution = restitution;
    if (m_fixture)
        m_fixture->SetRestitution(restitution);
    Q_EMIT restitutionChanged();
}

void Box2DFixture::setSensor(bool sensor)
{
    if (m_fixtureDef.isSensor == sensor)
        return;
    m_fixtureDef.isSensor = sensor;
    if (m_fixture)
        m_fixture->SetSensor(sensor);
    Q_EMIT sensorChanged();
}

void Box2DFixture::setCategories(int categories)
{
    // Cut to 16 bits before comparing: 0x10001 becomes 0x0001 and counts as no change if the
    // category is already that.
    const auto bits = uint16(categories);
    if (m_fixtureDef.filter.categoryBits == bits)
        return;
    m_fixtureDef.filter.categoryBits = bits;
    if (m_fixture) {
        // Starts from the live filter so that mask and group survive; SetFilterData makes Box2D
        // filter existing contacts again.
        b2Filter filter = m_fixture->GetFilterData();
        filter.categoryBits = bits;
        m_fixture->SetFilterData(filter);
    }
    Q_EMIT categoriesChanged();
}

void Box2DFixture::setCollidesWith(int collidesWith)
{
    const auto bits = uint16(collidesWith);
    if (m_fixtureDef.filter.maskBits == bits)
        return;
    m_fixtureDef.filter.maskBits = bits;
    if (m_fixture) {
        b2Filter filter = m_fixture->GetFilterData();
        filter.maskBits = bits;
        m_fixture->SetFilterData(filter);
    }
    Q_EMIT collidesWithChanged();
}

void Box2DFixture::setGroupIndex(int groupIndex)
{
    // Values outside the 16-bit range wrap: 40000 becomes -25536. The sign matters, as fixtures
    // sharing a negative group never collide and those sharing a positive one always do.
    const auto index = int16(groupIndex);
    if (m_fixtureDef.filter.groupIndex == index)
        return;
    m_fixtureDef.filter.groupIndex = index;
    if (m_fixture) {
        b2Filter filter = m_fixture->GetFilterData();
        filter.groupIndex = index;
        m_fixture->SetFilterData(filter);
    }
    Q_EMIT groupIndexChanged();
}

// Needs a world that is not stepping, since Box2D makes no fixtures then. Does nothing if the
// fixture exists; with no shape, or a refused one, m_fixture stays null and a later call may try
// again.
void Box2DFixture::createFixture(b2Body *body)
{
    if (m_fixture)
        return;
    b2Shape *shape = createShape();
    if (!shape)
        return;
    if (!massDataIsSound(body, shape, m_fixtureDef.density, nullptr)) {
        qWarning() << "Box2DFixture: WARNING: a shape without finite size or too far from its body to have a mass refused:"
                   << this;
        delete shape;
        return;
    }
    m_fixtureDef.shape = shape;
    m_fixture = body->CreateFixture(&m_fixtureDef);
    m_fixture->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
    // CreateFixture cloned the shape, so this one is still owned here, and the definition must not
    // keep a pointer to it once it is deleted.
    m_fixtureDef.shape = nullptr;
    delete shape;
    tellWorldReceiversChanged();
}

bool Box2DFixture::setPolygon(b2PolygonShape *shape, const b2Vec2 *vertices, int count) const
{
    if (isDegeneratePolygon(vertices, count)) {
        qWarning("Box2DFixture: WARNING: degenerate polygon (repeated or collinear vertices) refused");
        return false;
    }
    shape->Set(vertices, count);
    return true;
}

b2Shape *Box2DFixture::reshapeableShape() const
{
    if (!m_fixture)
        return nullptr;
    // Box2D locks the world during a step, while its solver and contacts still use the shape.
    if (m_fixture->GetBody()->GetWorld()->IsLocked()) {
        qWarning("Box2DFixture: WARNING: a shape cannot change while the world steps");
        return nullptr;
    }
    return m_fixture->GetShape();
}

void Box2DFixture::shapeChanged()
{
    // Assumes a live fixture and an unlocked world, which a non-null result of reshapeableShape
    // has established.
    b2Body *body = m_fixture->GetBody();
    body->ResetMassData();
    // Moving the body onto its own pose recomputes every fixture's bounds in
    // the broad phase; waking it lets the new shape push against its contacts.
    body->SetTransform(body->GetPosition(), body->GetAngle());
    body->SetAwake(true);
}

// Qt calls these for every way of attaching a receiver: connect() from C++ or a script, and a
// document's handlers and Connections.
void Box2DFixture::connectNotify(const QMetaMethod &signal)
{
    QQuickItem::connectNotify(signal);
    if (isContactSignal(signal))
        tellWorldReceiversChanged();
}

void Box2DFixture::disconnectNotify(const QMetaMethod &signal)
{
    QQuickItem::disconnectNotify(signal);
    if (isContactSignal(signal))
        tellWorldReceiversChanged();
}

void Box2DFixture::tellWorldReceiversChanged() const
{
    // Without a body or world there is nobody to tell yet; createFixture reports again once the
    // fixture exists, which covers receivers connected early.
    if (Box2DWorld *world = m_body ? m_body->world() : nullptr)
        world->contactReceiversChanged();
}

bool Box2DFixture::isHeard(ContactSignal signal) const
{
    // Most fixtures have no receiver of any kind, which two loads tell: the
    // world asks for every fixture every step.
    const QObjectPrivate *d = QObjectPrivate::get(this);
    // QML's own handlers hang on notifyList and not in the connection list, so both must be empty
    // to rule out a receiver.
    const QQmlData *data = QQmlData::get(this);
    if (!d->connections.loadRelaxed() && !(data && data->notifyList))
        return false;
    // The test the emission itself makes before it calls anyone, QML
    // handlers and bindings included.
    return d->isSignalConnected(uint(signalIndexOf(signal)));
}

// The contact signals go out thousands of times per step, mostly to nobody:
// asking first is far cheaper than emitting.
void Box2DFixture::emitBeginContact(Box2DFixture *other, const QPointF &contactNormal)
{
    if (isHeard(ContactSignal::BeginContact))
        Q_EMIT beginContact(other, contactNormal);
}

void Box2DFixture::emitContactChanged(Box2DFixture *other)
{
    if (isHeard(ContactSignal::ContactChanged))
        Q_EMIT contactChanged(other);
}

void Box2DFixture::emitEndContact(Box2DFixture *other)
{
    if (isHeard(ContactSignal::EndContact))
        Q_EMIT endContact(other);
}

void Box2DFixture::emitPreSolve(Box2DFixture *other)
{
    if (isHeard(ContactSignal::PreSolve))
        Q_EMIT preSolve(other);
}

void Box2DFixture::emitPostSolve(Box2DFixture *other)
{
    if (isHeard(ContactSignal::PostSolve))
        Q_EMIT postSolve(other);
}
