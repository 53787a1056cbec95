#include "BenchOptions.h"
#include "BenchRunner.h"
#include "KelvoProcessSide.h"
#include "QuickPeer.h"
#include "ResultReport.h"
#include "StartupProbe.h"

#include "app/KelvoApplication.h"
#include "physics/Box2DPlugin.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    if (StartupProbe::isChildInvocation(argc, argv))
        return StartupProbe::runChild(argc, argv);
    if (KelvoProcessSide::isChildInvocation(argc, argv))
        return KelvoProcessSide::runChild(argc, argv);

    // The game's view is never shown; with the basic loop it cannot start a render thread either.
    qputenv("QSG_RENDER_LOOP", "basic");
    std::unique_ptr<QApplication> application = KelvoApplication::createApplication(argc, argv);

    const BenchOptions options = BenchOptions::parse(QApplication::arguments());
    if (options.helpRequested()) {
        std::fputs(qPrintable(BenchOptions::helpText()), stdout);
        return 0;
    }
    if (!options.isValid()) {
        std::fprintf(stderr, "kelvo-bench: %s\nTry 'kelvo-bench --help'.\n", qPrintable(options.error()));
        return 2;
    }
    if (!QuickPeer::claimOpenGLSceneGraph()) {
        std::fprintf(stderr, "kelvo-bench: Qt Quick cannot draw with OpenGL here, so it has no peer to compare with\n");
        return 1;
    }
    // The physics scene imports Box2D; the module's registry is not in this process otherwise.
    Box2DPlugin physicsTypes;

    std::fputs(qPrintable(ResultReport::tableHeader() + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
    BenchRunner runner(options);
    bool anyFailed = false;
    const QList<SceneResult> results = runner.run([&anyFailed](const SceneResult &result) {
        anyFailed = anyFailed || result.status == SceneResult::Failed;
        std::fputs(qPrintable(ResultReport::tableLine(result) + QLatin1Char('\n')), stdout);
        std::fflush(stdout);
    });

    std::fputs(qPrintable(ResultReport::scalingLines(results)), stdout);
    if (!options.outputDirectory().isEmpty()) {
        QString error;
        if (!ResultReport::write(options.outputDirectory(), results, runner.environment(), &error)) {
            std::fprintf(stderr, "kelvo-bench: %s\n", qPrintable(error));
            return 1;
        }
    }
    return anyFailed ? 1 : 0;
}
