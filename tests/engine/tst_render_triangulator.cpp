/*
 * Checks that triangulating an outline yields counter-clockwise triangles that cover it exactly
 * once. Each data row gives an outline, the expected triangle count and area, and a point beyond
 * the outline. The test body runs once per row and combines count, winding, total area and that
 * outside point.
 */
#include "engine/Triangulator.h"

#include <QtTest>
#include <cmath>

using engine::Triangulator;

namespace {

// Half the cross product of two edges, so the sign carries the winding: (0,0), (10,0), (0,10)
// gives +50, and swapping two corners gives -50.
double triangleArea(const QPointF &a, const QPointF &b, const QPointF &c)
{
    return ((b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x())) / 2;
}

} // namespace

class TriangulatorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void coversOutlineOnce_data();
    void coversOutlineOnce();
};

void TriangulatorTest::coversOutlineOnce_data()
{
    QTest::addColumn<QPolygonF>("outline");
    QTest::addColumn<int>("triangles");
    QTest::addColumn<double>("area");
    QTest::addColumn<QPointF>("outsidePoint"); // lies in no triangle

    // The L's area is 30*15 + 15*15 = 675, and its six corners need 6 - 2 = 4 triangles. (20, 20)
    // lies in the notch, so filling the convex hull would fail.
    const QList<QPointF> ell{{0, 0}, {30, 0}, {30, 15}, {15, 15}, {15, 30}, {0, 30}};
    QList<QPointF> ellClockwise = ell;
    std::reverse(ellClockwise.begin(), ellClockwise.end());
    QTest::newRow("square") << QPolygonF(QRectF(0, 0, 10, 10)) << 2 << 100.0 << QPointF(11, 5);
    QTest::newRow("concave") << QPolygonF(ell) << 4 << 675.0 << QPointF(20, 20);
    QTest::newRow("clockwise concave") << QPolygonF(ellClockwise) << 4 << 675.0 << QPointF(20, 20);
    // Dropping the duplicates and the collinear (5, 0) leaves four corners, hence two triangles.
    QTest::newRow("repeated and straight points")
        << QPolygonF(QList<QPointF>{{0, 0}, {0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}) << 2 << 100.0
        << QPointF(-1, 5);
    QTest::newRow("not a number dropped")
        << QPolygonF(QList<QPointF>{{0, 0}, {qQNaN(), 1}, {10, 0}, {0, 10}}) << 1 << 50.0 << QPointF(8, 8);
    QTest::newRow("line") << QPolygonF(QList<QPointF>{{0, 0}, {10, 10}, {20, 20}}) << 0 << 0.0 << QPointF(5, 5);
    QTest::newRow("empty") << QPolygonF() << 0 << 0.0 << QPointF();
}

void TriangulatorTest::coversOutlineOnce()
{
    QFETCH(QPolygonF, outline);
    QFETCH(int, triangles);
    QFETCH(double, area);
    QFETCH(QPointF, outsidePoint);

    const std::vector<QPointF> points = Triangulator::triangulate(outline);
    // A mismatch returns here, which keeps i + 2 within bounds in the loop below.
    QCOMPARE(int(points.size()), triangles * 3);
    double total = 0;
    for (size_t i = 0; i < points.size(); i += 3) {
        const double a = triangleArea(points[i], points[i + 1], points[i + 2]);
        QVERIFY2(a > 0, "every triangle winds counter-clockwise and has an area");
        total += a;
        QVERIFY(!QPolygonF(QList<QPointF>{points[i], points[i + 1], points[i + 2]})
                     .containsPoint(outsidePoint, Qt::OddEvenFill));
    }
    // Triangles of a simple outline that add up to its area cannot overlap.
    QVERIFY(std::abs(total - area) < 1e-6);
}

QTEST_APPLESS_MAIN(TriangulatorTest)
#include "tst_render_triangulator.moc"
