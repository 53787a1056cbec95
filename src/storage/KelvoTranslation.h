#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QQmlEngine;
class QTranslator;

// Loads the game's translation for a language from "qml/translations", falls back to English, remembers the choice
// across starts (or follows the system language). Documents reach it as "translation" and write
// qsTr("Play") + translation.language, so that each text is evaluated again when the language changes.
class KelvoTranslation : public QObject
{
    Q_OBJECT
    // Always empty: only its change signal matters.
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    Q_PROPERTY(QString activeLanguage READ activeLanguage NOTIFY activeLanguageChanged)
    Q_PROPERTY(QString systemLanguage READ systemLanguage NOTIFY systemLanguageChanged)
    Q_PROPERTY(bool useSystemLanguage READ useSystemLanguage WRITE setUseSystemLanguage NOTIFY useSystemLanguageChanged)

public:
    // The engine's translated bindings are evaluated again after every selection.
    explicit KelvoTranslation(QQmlEngine *engine, QObject *parent = nullptr);
    ~KelvoTranslation() override;

    QString language() const;
    QString activeLanguage() const;
    QString systemLanguage() const;
    bool useSystemLanguage() const;
    void setUseSystemLanguage(bool useSystemLanguage);

    // Load the translation file of a language (for "de_DE": de_DE.qm, de_DE, de.qm, de); "en_EN" if there is none.
    Q_INVOKABLE void selectLanguage(const QString &languageFile);
    // Remember the active language for the next start, or forget it when the system language is followed.
    Q_INVOKABLE void storeActiveLanguage();

Q_SIGNALS:
    void languageChanged();
    void activeLanguageChanged();
    void systemLanguageChanged();
    void useSystemLanguageChanged();

private:
    static QString translationDirectory();
    static QString storedLanguage();
    void setActiveLanguage(const QString &activeLanguage);

    QPointer<QQmlEngine> m_engine;
    QTranslator *m_translator = nullptr;
    QString m_activeLanguage;
    QString m_systemLanguage;
    bool m_useSystemLanguage = false;
};
