/*
 * Bridges a host's lifecycle calls to a game application that it creates on launch and owns.
 * Launching creates the application, lets the created callback adjust it, picks the main document
 * and only then starts it, so a name chosen here overrides one set by that callback.
 */
#include "app/KelvoLauncher.h"

#include "app/KelvoApplication.h"
#include "app/KelvoEngineApp.h"

#include <QDir>

KelvoLauncher::KelvoLauncher(const QString &mainQmlFileName)
    : m_mainQmlFileName(mainQmlFileName)
{
}

KelvoLauncher::~KelvoLauncher() = default;

bool KelvoLauncher::applicationDidFinishLaunching()
{
    // A repeated launch reports success without creating a second application or running the
    // callbacks again.
    if (m_application)
        return true;
    m_application = std::make_unique<KelvoApplication>();
    if (m_created)
        m_created(*m_application);
    chooseMainDocument();
    const bool launched = m_application->startApplication() == 0;
    if (m_started)
        m_started(*m_application);
    return launched;
}

void KelvoLauncher::chooseMainDocument()
{
    if (!m_mainQmlFileName.isEmpty()) {
        m_application->setMainQmlFileName(m_mainQmlFileName);
        return;
    }
    // A game packed into the resource tree names its main document freely, as long as the name
    // contains main.qml; the first one listed wins.
    const QStringList entries =
        QDir(QStringLiteral(":/qml/")).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &entry : entries) {
        if (entry.contains(QLatin1String("main.qml"), Qt::CaseInsensitive)) {
            // The listing gives bare names, so the folder is put back: "GameMain.qml" becomes
            // "qml/GameMain.qml".
            m_application->setMainQmlFileName(QStringLiteral("qml/") + entry);
            return;
        }
    }
}

void KelvoLauncher::applicationDidEnterBackground()
{
    if (m_application && m_application->engineApp())
        m_application->engineApp()->applicationDidEnterBackground();
}

void KelvoLauncher::applicationWillEnterForeground()
{
    if (m_application && m_application->engineApp())
        m_application->engineApp()->applicationWillEnterForeground();
}
