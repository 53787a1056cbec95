/*
 * Keeps one translator installed in the application and replaces its contents whenever a language
 * is selected. Construction takes the stored language, or the system's when none is stored,
 * through the same selection step that later calls use. That step loads a file, records the active
 * language, has the engine evaluate its translated bindings again and then signals the change.
 * Selecting alone leaves the settings untouched; they are written when the active language is
 * stored, which changing the system-language flag also does.
 */
#include "storage/KelvoTranslation.h"

#include "services/KelvoFileUtils.h"

#include <QCoreApplication>
#include <QLocale>
#include <QQmlEngine>
#include <QSettings>
#include <QTranslator>

namespace {

const QString fallbackLanguage = QStringLiteral("en_EN");
const QString storedLanguageKey = QStringLiteral("currentLanguage");
const QString translationDirectoryName = QStringLiteral("qml/translations");

} // namespace

KelvoTranslation::KelvoTranslation(QQmlEngine *engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_translator(new QTranslator(this))
    , m_systemLanguage(QLocale::system().name())
{
    QCoreApplication::installTranslator(m_translator);
    const QString stored = storedLanguage();
    selectLanguage(stored.isEmpty() ? m_systemLanguage : stored);
}

KelvoTranslation::~KelvoTranslation()
{
    QCoreApplication::removeTranslator(m_translator);
}

QString KelvoTranslation::language() const
{
    return QString();
}

QString KelvoTranslation::activeLanguage() const
{
    return m_activeLanguage;
}

QString KelvoTranslation::systemLanguage() const
{
    return m_systemLanguage;
}

bool KelvoTranslation::useSystemLanguage() const
{
    return m_useSystemLanguage;
}

void KelvoTranslation::setUseSystemLanguage(bool useSystemLanguage)
{
    if (m_useSystemLanguage == useSystemLanguage)
        return;
    // Set before storing, because storeActiveLanguage() decides from this flag whether to write or
    // remove the key.
    m_useSystemLanguage = useSystemLanguage;
    storeActiveLanguage();
    Q_EMIT useSystemLanguageChanged();
}

void KelvoTranslation::selectLanguage(const QString &languageFile)
{
    const QString directory = translationDirectory();
    // Loading discards the translator's previous contents even when it fails, so the old language
    // does not linger and the fallback has to be loaded afresh.
    if (m_translator->load(languageFile, directory)) {
        setActiveLanguage(languageFile);
    } else {
        qWarning() << "KelvoTranslation: no translation for" << languageFile << "in" << directory
                   << "- using" << fallbackLanguage;
        setActiveLanguage(fallbackLanguage);
        if (!m_translator->load(fallbackLanguage, directory))
            qDebug() << "KelvoTranslation: no" << fallbackLanguage << "translation either: showing the source texts";
    }
    if (m_engine)
        m_engine->retranslate();
    Q_EMIT languageChanged();
}

void KelvoTranslation::storeActiveLanguage()
{
    QSettings settings;
    // With the key gone, the next construction finds no stored language and starts with the
    // system's.
    if (m_useSystemLanguage)
        settings.remove(storedLanguageKey);
    else
        settings.setValue(storedLanguageKey, m_activeLanguage);
}

QString KelvoTranslation::translationDirectory()
{
    const QString found = KelvoFileUtils::findFileOrDirectoryIncludingResources(translationDirectoryName);
    // When the search finds nothing, the relative path is handed to load() as it stands.
    return found.isEmpty() ? translationDirectoryName : found;
}

QString KelvoTranslation::storedLanguage()
{
    return QSettings().value(storedLanguageKey).toString();
}

void KelvoTranslation::setActiveLanguage(const QString &activeLanguage)
{
    if (m_activeLanguage == activeLanguage)
        return;
    m_activeLanguage = activeLanguage;
    Q_EMIT activeLanguageChanged();
}

#include "moc_KelvoTranslation.cpp"
