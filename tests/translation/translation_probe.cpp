// Starts the translation object as an application start would, runs the given steps and prints
// "<activeLanguage> <systemLanguage>". Steps: "select <language>", "store", "followSystem".
// The stored choice lives under XDG_CONFIG_HOME, the system language comes from LANG; translation files are
// looked up below the working directory.
#include "storage/KelvoTranslation.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setOrganizationDomain(QStringLiteral("com.kelvo.probe"));
    QCoreApplication::setApplicationName(QStringLiteral("Translation Probe"));
    KelvoTranslation translation(nullptr);

    QStringList steps = application.arguments().mid(1);
    while (!steps.isEmpty()) {
        const QString step = steps.takeFirst();
        if (step == QLatin1String("select") && !steps.isEmpty())
            translation.selectLanguage(steps.takeFirst());
        else if (step == QLatin1String("store"))
            translation.storeActiveLanguage();
        else if (step == QLatin1String("followSystem"))
            translation.setUseSystemLanguage(true);
        else {
            std::fprintf(stderr, "unknown step %s\n", qPrintable(step));
            return 2;
        }
    }
    std::printf("%s %s\n", qPrintable(translation.activeLanguage()), qPrintable(translation.systemLanguage()));
    return 0;
}
