#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUrl>
#include <memory>

class EngineWrapper;
class FrameAnimationDriver;
class KelvoEngineApp;
class KelvoFileUtils;
class NativeUtils;
class QApplication;
class QmlApplicationViewer;
class System;

// Brings a game up: owns the view and the module's singletons, starts the engine side, loads the
// main document into the view and hands the engine's window size to the game window.
class KelvoApplication : public QObject
{
    Q_OBJECT
public:
    // Sets the process environment Qt reads once, when the application object is made; call it
    // before the QApplication exists.
    static void prepareEnvironment();
    // The status a document asked for with Qt.exit(code); 0 otherwise.
    int exitCode() const { return m_exitCode; }
    static std::unique_ptr<QApplication> createApplication(int &argc, char **argv);

    // The viewer exists before Kelvo installs its animation clock; it must never have been shown,
    // or Qt Quick may already run a clock of its own.
    KelvoApplication(QmlApplicationViewer &viewer, QObject *parent);
    explicit KelvoApplication(QObject *parent = nullptr);
    KelvoApplication(int &argc, char **argv, QObject *parent = nullptr);
    ~KelvoApplication() override;

    QmlApplicationViewer *declarativeView() const { return m_view; }
    KelvoEngineApp *engineApp() const { return m_engineApp.get(); }
    EngineWrapper *engineWrapper() const;
    System *system() const { return m_system; }
    NativeUtils *nativeUtils() const { return m_nativeUtils; }
    KelvoFileUtils *fileUtils() const { return m_fileUtils; }
    QString mainQmlFileName() const { return m_mainQmlFileName; }
    bool isStarted() const { return m_started; }
    bool engineRendererEnabled() const { return m_engineRendererEnabled; }

    void setMainQmlFileName(const QString &name);
    void setLogMessagesEnabled(bool enabled);
    void setQmlRendererEnabled(bool enabled);
    void setEngineRendererEnabled(bool enabled);

    // The main document as the view loads it.
    QUrl mainDocumentUrl() const;

public Q_SLOTS:
    int startApplication();
    void loadQmlFile();
    void sceneResized(QSize size);
    void updateWindowSize(QSize size);
    bool reshape(QSize size);
    void quitApp();
    // Qt.exit(code) from a document: ends the game with that status.
    void exitApp(int code);

private:
    void construct();
    void applyConfiguration();
    void prepareQtQuick();
    void init();
    void setApplicationFont();
    void addCustomImportPaths();
    void registerDeclarativeItems();
    QObject *findGameWindowItem() const;
    void announceValidContentScaleFactor(QObject *gameWindow);
    void resizeEngineTo(const QSize &size);

    std::unique_ptr<QApplication> m_ownedCoreApplication;
    QString m_mainQmlFileName;
    QmlApplicationViewer *m_view = nullptr;
    bool m_ownsView = false;
    QPointer<EngineWrapper> m_engineWrapper;
    std::unique_ptr<KelvoEngineApp> m_engineApp;
    System *m_system = nullptr;
    KelvoFileUtils *m_fileUtils = nullptr;
    NativeUtils *m_nativeUtils = nullptr;
    FrameAnimationDriver *m_animationDriver = nullptr;
    bool m_engineRendererEnabled = false;
    bool m_qmlRendererEnabled = false;
    bool m_started = false;
    int m_exitCode = 0;
};
