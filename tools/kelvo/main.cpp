#include "KelvoRunner.h"
#include "RunnerOptions.h"

#include "app/KelvoApplication.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    std::unique_ptr<QApplication> application = KelvoApplication::createApplication(argc, argv);

    const RunnerOptions options = RunnerOptions::parse(QApplication::arguments());
    if (options.helpRequested()) {
        std::fputs(qPrintable(RunnerOptions::helpText()), stdout);
        return KelvoRunner::Success;
    }
    if (!options.isValid()) {
        std::fprintf(stderr, "kelvo: %s\nTry 'kelvo --help'.\n", qPrintable(options.error()));
        return KelvoRunner::UsageError;
    }
    return KelvoRunner(options).run();
}
