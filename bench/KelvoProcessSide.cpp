#include "KelvoProcessSide.h"

#include "KelvoSide.h"
#include "MemoryProbe.h"

#include "app/KelvoApplication.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTemporaryFile>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {
const char *const childFlag = "--kelvo-frames-child";
const char *const reportMarker = "kelvo-frames";
constexpr int childTimeoutMs = 600000;

QString joined(const std::vector<double> &values)
{
    QStringList parts;
    for (double value : values)
        parts << QString::number(value, 'f', 4);
    return parts.join(QLatin1Char(','));
}
} // namespace

bool KelvoProcessSide::isChildInvocation(int argc, char **argv)
{
    return argc > 1 && std::strcmp(argv[1], childFlag) == 0;
}

int KelvoProcessSide::runChild(int argc, char **argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "kelvo-bench: %s needs <document> <width>x<height> <warm-up frames> <frames>\n", childFlag);
        return 2;
    }
    const QString document = QString::fromLocal8Bit(argv[2]);
    const QStringList sizeParts = QString::fromLatin1(argv[3]).split(QLatin1Char('x'));
    const QSize size(sizeParts.value(0).toInt(), sizeParts.value(1).toInt());
    const int warmup = std::atoi(argv[4]);
    const int frames = std::atoi(argv[5]);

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
    std::vector<double> milliseconds;
    QStringList drawCalls;
    for (int i = 0; i < frames; ++i) {
        QElapsedTimer clock;
        clock.start();
        kelvo.drawFrame();
        milliseconds.push_back(double(clock.nsecsElapsed()) / 1e6);
        drawCalls << QString::number(kelvo.drawCallsLastFrame());
    }
    std::printf("%s peak_kib=%lld quads=%d calls=%s ms=%s\n", reportMarker,
                static_cast<long long>(peakAfterWarmup), kelvo.quadsLastFrame(),
                qPrintable(drawCalls.join(QLatin1Char(','))), qPrintable(joined(milliseconds)));
    std::fflush(stdout);
    return 0;
}

KelvoProcessSide::Run KelvoProcessSide::measure(const QString &document, const QSize &size, int warmupFrames, int frames)
{
    Run run;
    // The game's log goes to a file: a pipe nobody reads while the frames run would fill and stall it.
    QTemporaryFile log;
    if (!log.open()) {
        run.error = QStringLiteral("no file for the Kelvo process's log: %1").arg(log.errorString());
        return run;
    }
    QProcess child;
    child.setStandardErrorFile(log.fileName());
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QString::fromLatin1(childFlag), document, QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
                        QString::number(warmupFrames), QString::number(frames)});
    child.start();
    child.waitForFinished(childTimeoutMs);
    QByteArray report;
    while (child.canReadLine()) {
        const QByteArray line = child.readLine().trimmed();
        if (line.startsWith(reportMarker))
            report = line;
    }
    if (report.isEmpty() || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        const QString output = QString::fromLocal8Bit(log.readAll()).trimmed();
        run.error = QStringLiteral("the Kelvo process failed: %1").arg(output.isEmpty() ? child.errorString() : output.right(400));
        return run;
    }
    const QStringList fields = QString::fromLatin1(report).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &field : fields) {
        const QString key = field.section(QLatin1Char('='), 0, 0);
        const QString value = field.section(QLatin1Char('='), 1);
        if (key == QLatin1String("peak_kib")) {
            run.peakKiB = value.toLongLong();
        } else if (key == QLatin1String("quads")) {
            run.quadsLastFrame = value.toInt();
        } else if (key == QLatin1String("calls")) {
            for (const QString &calls : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
                run.drawCalls.push_back(calls.toInt());
        } else if (key == QLatin1String("ms")) {
            for (const QString &ms : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
                run.milliseconds.push_back(ms.toDouble());
        }
    }
    return run;
}
