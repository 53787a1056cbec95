#include "KelvoProcessSide.h"

#include "KelvoSide.h"
#include "MemoryProbe.h"

#include "app/KelvoApplication.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {
const char *const childFlag = "--kelvo-frames-child";
const QByteArray readyMarker = QByteArrayLiteral("kelvo-ready");
const QByteArray framesMarker = QByteArrayLiteral("kelvo-frames");
// The longest the child may take to load and warm up, or to run one turn.
constexpr int childTimeoutMs = 600000;
constexpr int childExitMs = 10000;

QString joined(const std::vector<double> &values)
{
    QStringList parts;
    for (double value : values)
        parts << QString::number(value, 'f', 4);
    return parts.join(QLatin1Char(','));
}

// `key=value` fields of a report line.
QString fieldOf(const QByteArray &report, QLatin1String key)
{
    const QStringList fields = QString::fromLatin1(report).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &field : fields) {
        if (field.section(QLatin1Char('='), 0, 0) == key)
            return field.section(QLatin1Char('='), 1);
    }
    return QString();
}

// Reads the frame counts of the turns from the parent, one a line, until it closes the pipe.
int nextTurn()
{
    char line[32];
    return std::fgets(line, sizeof line, stdin) ? qMax(0, std::atoi(line)) : -1;
}
} // namespace

bool KelvoProcessSide::isChildInvocation(int argc, char **argv)
{
    return argc > 1 && std::strcmp(argv[1], childFlag) == 0;
}

int KelvoProcessSide::runChild(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "kelvo-bench: %s needs <document> <width>x<height> <warm-up frames>, then the frames "
                             "of each turn on its input, one a line\n", childFlag);
        return 2;
    }
    const QString document = QString::fromLocal8Bit(argv[2]);
    const QStringList sizeParts = QString::fromLatin1(argv[3]).split(QLatin1Char('x'));
    const QSize size(sizeParts.value(0).toInt(), sizeParts.value(1).toInt());
    const int warmup = std::atoi(argv[4]);

    qputenv("QSG_RENDER_LOOP", "basic");
    std::unique_ptr<QApplication> application = KelvoApplication::createApplication(argc, argv);
    // Like the in-process sides: what the scene raises the peak by, not the process's own base.
    MemoryProbe::resetPeak();
    const qint64 residentAtStart = MemoryProbe::residentKiB();
    KelvoSide kelvo(document, size);
    if (!kelvo.start()) {
        std::fprintf(stderr, "kelvo-bench: %s\n", qPrintable(kelvo.error()));
        return 1;
    }
    for (int i = 0; i < qMax(1, warmup); ++i)
        kelvo.drawFrame();
    const qint64 peakAfterWarmup = qMax<qint64>(0, MemoryProbe::peakKiB() - residentAtStart);
    std::printf("%s peak_kib=%lld\n", readyMarker.constData(), static_cast<long long>(peakAfterWarmup));
    std::fflush(stdout);

    for (int frames = nextTurn(); frames >= 0; frames = nextTurn()) {
        std::vector<double> milliseconds;
        QStringList drawCalls;
        for (int i = 0; i < frames; ++i) {
            QElapsedTimer clock;
            clock.start();
            kelvo.drawFrame();
            milliseconds.push_back(double(clock.nsecsElapsed()) / 1e6);
            drawCalls << QString::number(kelvo.drawCallsLastFrame());
        }
        std::printf("%s quads=%d calls=%s ms=%s\n", framesMarker.constData(), kelvo.quadsLastFrame(),
                    qPrintable(drawCalls.join(QLatin1Char(','))), qPrintable(joined(milliseconds)));
        std::fflush(stdout);
    }
    return 0;
}

KelvoProcessSide::KelvoProcessSide(const QString &document, const QSize &size, int warmupFrames)
    : m_document(document)
    , m_size(size)
    , m_warmupFrames(warmupFrames)
{
}

KelvoProcessSide::~KelvoProcessSide()
{
    if (m_child.state() == QProcess::NotRunning)
        return;
    // A closed input ends the child's turns.
    m_child.closeWriteChannel();
    if (!m_child.waitForFinished(childExitMs)) {
        m_child.kill();
        m_child.waitForFinished(childExitMs);
    }
}

bool KelvoProcessSide::start()
{
    // The game's log goes to a file: a pipe nobody reads while the frames run would fill and stall it.
    if (!m_log.open()) {
        m_error = QStringLiteral("no file for the Kelvo process's log: %1").arg(m_log.errorString());
        return false;
    }
    m_child.setStandardErrorFile(m_log.fileName());
    m_child.setProgram(QCoreApplication::applicationFilePath());
    m_child.setArguments({QString::fromLatin1(childFlag), m_document,
                          QStringLiteral("%1x%2").arg(m_size.width()).arg(m_size.height()), QString::number(m_warmupFrames)});
    m_child.start();
    const QByteArray ready = readReport(readyMarker);
    if (ready.isEmpty())
        return false;
    m_peakKiB = fieldOf(ready, QLatin1String("peak_kib")).toLongLong();
    return true;
}

bool KelvoProcessSide::measureFrames(int frames)
{
    if (frames <= 0)
        return true;
    m_child.write(QByteArray::number(frames) + '\n');
    const QByteArray report = readReport(framesMarker);
    if (report.isEmpty())
        return false;
    m_quadsLastFrame = fieldOf(report, QLatin1String("quads")).toInt();
    const QStringList calls = fieldOf(report, QLatin1String("calls")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &count : calls)
        m_drawCalls.push_back(count.toInt());
    const QStringList times = fieldOf(report, QLatin1String("ms")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &time : times)
        m_milliseconds.push_back(time.toDouble());
    return true;
}

QByteArray KelvoProcessSide::readReport(const QByteArray &marker)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        while (m_child.canReadLine()) {
            const QByteArray line = m_child.readLine().trimmed();
            if (line.startsWith(marker + ' '))
                return line;
        }
        if (m_child.state() == QProcess::NotRunning) {
            fail(QStringLiteral("ended"));
            return QByteArray();
        }
        const qint64 left = childTimeoutMs - clock.elapsed();
        if (left <= 0) {
            m_child.kill();
            m_child.waitForFinished(childExitMs);
            fail(QStringLiteral("did not answer within %1 s").arg(childTimeoutMs / 1000));
            return QByteArray();
        }
        m_child.waitForReadyRead(int(left));
    }
}

void KelvoProcessSide::fail(const QString &what)
{
    QFile log(m_log.fileName());
    const QString output = log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()).trimmed() : QString();
    m_error = QStringLiteral("the Kelvo process %1: %2").arg(what, output.isEmpty() ? m_child.errorString() : output.right(400));
}
