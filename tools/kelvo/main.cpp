#include "KelvoRunner.h"
#include "RunnerLog.h"
#include "RunnerOptions.h"

#include "app/KelvoApplication.h"

#include <QApplication>
#include <QStringList>
#include <cstdio>

namespace {
QStringList argumentList(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}
} // namespace

int main(int argc, char **argv)
{
    // Read before the application exists: --help and a wrong argument need no display.
    const RunnerOptions options = RunnerOptions::parse(argumentList(argc, argv));
    if (options.helpRequested()) {
        std::fputs(qPrintable(RunnerOptions::helpText()), stdout);
        return KelvoRunner::Success;
    }
    if (!options.isValid()) {
        std::fprintf(stderr, "kelvo: %s\nTry 'kelvo --help'.\n", qPrintable(options.error()));
        return KelvoRunner::UsageError;
    }
    RunnerLog::install(options.quiet()     ? RunnerLog::Detail::Quiet
                       : options.verbose() ? RunnerLog::Detail::Verbose
                                           : RunnerLog::Detail::Normal);
    std::unique_ptr<QApplication> application = KelvoApplication::createApplication(argc, argv);
    return KelvoRunner(options).run();
}
