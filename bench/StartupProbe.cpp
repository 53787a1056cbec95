#include "StartupProbe.h"

#include "KelvoSide.h"
#include "MemoryProbe.h"
#include "QuickPeer.h"

#include "app/KelvoApplication.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QRegularExpression>
#include <cstdio>
#include <cstring>

namespace {
const char *const childFlag = "--startup-child";
const char *const firstFrameMarker = "first-frame";
constexpr int childTimeoutMs = 120000;

QString sideName(StartupProbe::Side side)
{
    return side == StartupProbe::Kelvo ? QStringLiteral("kelvo") : QStringLiteral("qtquick");
}
} // namespace

bool StartupProbe::isChildInvocation(int argc, char **argv)
{
    return argc > 1 && std::strcmp(argv[1], childFlag) == 0;
}

void StartupProbe::reportFirstFrame(int drawCalls)
{
    std::printf("%s peak_kib=%lld draw_calls=%d\n", firstFrameMarker, static_cast<long long>(MemoryProbe::peakKiB()),
                drawCalls);
    std::fflush(stdout);
}

int StartupProbe::runChild(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "kelvo-bench: %s needs <kelvo|qtquick> <document> <width>x<height>\n", childFlag);
        return 2;
    }
    const QString side = QString::fromLocal8Bit(argv[2]);
    const QString document = QString::fromLocal8Bit(argv[3]);
    const QStringList sizeParts = QString::fromLatin1(argv[4]).split(QLatin1Char('x'));
    const QSize size(sizeParts.value(0).toInt(), sizeParts.value(1).toInt());

    if (side == sideName(Kelvo)) {
        std::unique_ptr<QApplication> application = KelvoApplication::createApplication(argc, argv);
        KelvoSide kelvo(document, size);
        if (!kelvo.start()) {
            std::fprintf(stderr, "kelvo-bench: %s\n", qPrintable(kelvo.error()));
            return 1;
        }
        kelvo.drawFrame();
        reportFirstFrame(kelvo.drawCallsLastFrame());
        return 0;
    }
    if (side == sideName(QtQuick)) {
        QGuiApplication application(argc, argv);
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        QuickPeer peer(document, size);
        if (!peer.start()) {
            std::fprintf(stderr, "kelvo-bench: %s\n", qPrintable(peer.error()));
            return 1;
        }
        peer.drawFrame();
        reportFirstFrame(-1);
        return 0;
    }
    std::fprintf(stderr, "kelvo-bench: unknown side '%s' for %s\n", argv[2], childFlag);
    return 2;
}

StartupProbe::Start StartupProbe::measure(Side side, const QString &document, const QSize &size)
{
    Start start;
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QString::fromLatin1(childFlag), sideName(side), document,
                        QStringLiteral("%1x%2").arg(size.width()).arg(size.height())});
    QElapsedTimer clock;
    clock.start();
    child.start();
    QByteArray report;
    while (report.isEmpty() && child.waitForReadyRead(childTimeoutMs)) {
        while (child.canReadLine()) {
            const QByteArray line = child.readLine();
            if (line.startsWith(firstFrameMarker)) {
                start.milliseconds = double(clock.nsecsElapsed()) / 1e6;
                report = line;
                break;
            }
        }
    }
    child.waitForFinished(childTimeoutMs);
    if (report.isEmpty() || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        const QString output = QString::fromLocal8Bit(child.readAllStandardError()).trimmed();
        start.error = QStringLiteral("the %1 start-up process failed: %2")
                          .arg(sideName(side), output.isEmpty() ? child.errorString() : output.right(400));
        return start;
    }
    static const QRegularExpression fields(QStringLiteral("peak_kib=(\\d+) draw_calls=(-?\\d+)"));
    const QRegularExpressionMatch match = fields.match(QString::fromLatin1(report));
    start.peakKiB = match.captured(1).toLongLong();
    start.drawCalls = match.hasMatch() ? match.captured(2).toInt() : -1;
    return start;
}
