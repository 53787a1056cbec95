#include "GameNetworkService.h"
#include "ServiceOptions.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QString error;
    const std::optional<ServiceOptions> options = ServiceOptions::parse(application.arguments(), &error);
    if (!options) {
        std::fprintf(stderr, "kelvo-gamenetwork-service: %s\n", qPrintable(error));
        return 2;
    }
    GameNetworkService service(*options);
    const quint16 port = service.start(&error);
    if (port == 0) {
        std::fprintf(stderr, "kelvo-gamenetwork-service: %s\n", qPrintable(error));
        return 1;
    }
    // Scripts and tests wait for this line to know the service is up (and on which port, with --port 0).
    std::printf("kelvo-gamenetwork-service: listening on http://%s:%u/api/\n", qPrintable(options->address.toString()),
                unsigned(port));
    std::fflush(stdout);
    return application.exec();
}
