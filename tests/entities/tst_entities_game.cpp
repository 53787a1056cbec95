/*
 * Runs the fixture game in the separate runner process for a set number of frames and checks the
 * screenshot it leaves. Each data row starts its own process, so every row begins again at the
 * first frame. A row passes when the expected squares are red at their centres and the picture
 * holds no other red.
 */
#include <QColor>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The screenshot of the fixture game after some frames, or a null image.
QImage screenshotAfter(int frames, QString *errors)
{
    QTemporaryDir output;
    const QString file = QDir(output.path()).filePath(QStringLiteral("frame.png"));
    QProcess process;
    process.start(QStringLiteral(KELVO_RUNNER_PATH),
                  {QStringLiteral("--headless"), QStringLiteral("--size"), QStringLiteral("480x320"),
                   QStringLiteral("--frames"), QString::number(frames), QStringLiteral("--screenshot"), file,
                   QStringLiteral(KELVO_TEST_DATA_DIR "/fixtures/game")});
    // False on a timeout of 60 seconds and also when the process could not start. After kill() the
    // second wait lets the process end before its error output is read.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
    }
    *errors = QString::fromLocal8Bit(process.readAllStandardError());
    // The image is read fully before the temporary directory is removed on return. If the runner
    // wrote no file the image is null, and the caller reports the collected error text.
    return QImage(file);
}

// The margins accept slight colour differences but reject blends with the background, such as a
// half transparent red.
bool isRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

} // namespace

// The engine draws what the manager does: created entities appear, removed ones disappear, and a pooled one
// comes back where it is asked for.
class EntitiesGameTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entitiesAppearAndDisappear_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<QList<bool>>("shown");
        // Squares at (40, 40), (140, 40), (240, 40) and (340, 200), each 20 wide.
        QTest::newRow("before the first creation") << 3 << QList<bool>{false, false, false, false};
        QTest::newRow("three created") << 15 << QList<bool>{true, true, true, false};
        QTest::newRow("two removed") << 27 << QList<bool>{true, false, false, false};
        QTest::newRow("one back from the pool") << 45 << QList<bool>{true, false, false, true};
    }

    void entitiesAppearAndDisappear()
    {
        QFETCH(int, frames);
        QFETCH(QList<bool>, shown);
        QString errors;
        const QImage image = screenshotAfter(frames, &errors);
        QVERIFY2(!image.isNull(), qPrintable(errors));
        // Centres are the squares' corners plus 10 both ways, with y counted downwards: (340, 200)
        // gives (350, 210).
        const QList<QPoint> centres{{50, 50}, {150, 50}, {250, 50}, {350, 210}};
        int redPixels = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                redPixels += isRed(image.pixel(x, y)) ? 1 : 0;
        }
        for (int i = 0; i < centres.size(); ++i)
            QVERIFY2(isRed(image.pixel(centres.at(i))) == shown.at(i), qPrintable(QStringLiteral("square %1").arg(i)));
        // Each square is 20 x 20, or 400 pixels, so three shown squares make 1200. The total
        // catches what the centres miss: a clipped square, or one drawn somewhere unexpected.
        QCOMPARE(redPixels, 400 * int(shown.count(true)));
    }
};

QTEST_MAIN(EntitiesGameTest)
#include "tst_entities_game.moc"
