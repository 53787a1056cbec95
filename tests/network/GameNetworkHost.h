/*
 * Replaces the two host objects that the QML client expects, so that tests control the device data
 * and can read back what the player would have been shown. One object answers questions about
 * device and build, and the other turns dialogs into strings in two lists.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

// Stand-ins for the context objects the game network components use: "system" (device id, platform, build kind,
// the configuration's identifier) and "nativeUtils" (message boxes and text input, recorded and answered by the
// test).
class TestNetworkSystem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString UDID READ udid CONSTANT)
    Q_PROPERTY(int platform READ platform CONSTANT)
    Q_PROPERTY(bool desktopPlatform MEMBER desktopPlatform)
    Q_PROPERTY(bool debugBuild READ debugBuild CONSTANT)
    Q_PROPERTY(bool publishBuild MEMBER publishBuild)

public:
    TestNetworkSystem(const QString &identifier, const QString &udid, QObject *parent = nullptr)
        : QObject(parent)
        , m_identifier(identifier)
        , m_udid(udid)
    {
    }

    QString udid() const { return m_udid; }
    int platform() const { return 7; }
    bool debugBuild() const { return true; }
    // Neither this flag nor publishBuild has a change signal, so a binding that has read one is
    // not updated. Set them before the document is created.
    bool desktopPlatform = true;
    bool publishBuild = false;

    Q_INVOKABLE QVariant getConfigValue(const QString &key) const
    {
        // Any other key gives an invalid QVariant, which QML sees as undefined.
        return key == QLatin1String("identifier") ? QVariant(m_identifier) : QVariant();
    }

private:
    QString m_identifier;
    QString m_udid;
};

class TestNativeUtils : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    QStringList messageBoxes;
    QStringList textInputs;

    Q_INVOKABLE void displayMessageBox(const QString &title, const QString &description = QString(), int buttons = 1)
    {
        Q_UNUSED(buttons);
        // Title and description are joined, so the title "Connection Error" is found at the start
        // of the entry.
        messageBoxes.append(title + QStringLiteral(": ") + description);
    }
    Q_INVOKABLE void displayTextInput(const QString &title, const QString &description = QString(),
                                      const QString &placeholder = QString(), const QString &text = QString())
    {
        Q_UNUSED(description);
        Q_UNUSED(placeholder);
        textInputs.append(title + QStringLiteral(": ") + text);
    }

Q_SIGNALS:
    // Nothing in this class emits the two signals, so a dialog stays unanswered until the test
    // emits one itself.
    void messageBoxFinished(bool accepted);
    void textInputFinished(bool accepted, const QString &enteredText);
};
