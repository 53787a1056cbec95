/*
 * Gives documents platform facts, configuration values, logging control, JSON text, pausing and
 * screenshots. Construction reads the configuration first, because the publish stage it holds
 * decides whether messages may be logged. The stringify functions all end in one serializing
 * routine, after checking script values for depth or gathering an object's properties. Pausing
 * records exactly what it stopped, and resuming works from those records. Screenshots check the
 * target path before the running scene is drawn into a texture and saved.
 */
#include "services/System.h"

#include "services/ConfigurationText.h"
#include "services/Json.h"
#include "services/JsonWriter.h"
#include "services/KelvoFileUtils.h"
#include "services/ScriptValueConverter.h"

#include "engine/Director.h"
#include "engine/RenderTexture.h"
#include "engine/Renderer.h"

#include <QAbstractAnimation>
#include <QAnimationGroup>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QMetaProperty>
#include <QNetworkInterface>
#include <QProperty>
#include <QQmlProperty>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <private/qqmlproperty_p.h>

namespace {

// Meaningful only while messages are being discarded. Both variables are shared by the whole
// process, as the message handler itself is.
QtMessageHandler handlerBeforeDiscarding = nullptr;
bool discardingMessages = false;

void discardMessage(QtMsgType, const QMessageLogContext &, const QString &)
{
}

// Disabling remembers whichever handler was active (Qt's default or, for example, a log browser),
// so that enabling again brings exactly that one back.
void routeMessages(bool enabled)
{
    // Repeated calls change nothing. A second disabling would otherwise store discardMessage as
    // the handler to bring back, and messages would stay lost after enabling.
    if (enabled && discardingMessages) {
        qInstallMessageHandler(handlerBeforeDiscarding);
        discardingMessages = false;
    } else if (!enabled && !discardingMessages) {
        handlerBeforeDiscarding = qInstallMessageHandler(discardMessage);
        discardingMessages = true;
    }
}

bool parentInherits(const QObject *object, const char *className)
{
    return object->parent() && object->parent()->inherits(className);
}

bool isDeclarativeTimer(const QObject *object)
{
    // Compared by class name, because QQmlTimer is a private Qt class.
    return object->inherits("QQmlTimer");
}

// Animations inside a group, a Behavior or a Transition are driven by their owner and refuse
// to be paused on their own.
bool isStandaloneDeclarativeAnimation(const QObject *object)
{
    return object->inherits("QQuickAbstractAnimation") && !parentInherits(object, "QQuickAnimationGroup")
        && !parentInherits(object, "QQuickBehavior") && !parentInherits(object, "QQuickTransition");
}

QUuid deviceIdentifierNamespace()
{
    // Changing this value would change every identifier derived from it.
    return QUuid(QStringLiteral("{6f1d6a52-4c1b-4f4e-9a57-2f3f5d1c8e21}"));
}

// Whether writing `path` stays below `root` once links are followed: the deepest directory of the path that
// exists already must lie there (a link inside `root` may lead anywhere), and the file must not be a link.
bool writesInside(const QString &path, const QString &root)
{
    // The target folders may not exist yet, and only an existing path can be resolved, so the walk
    // climbs to the nearest existing directory.
    QString existing = QFileInfo(path).absolutePath();
    while (!QFileInfo::exists(existing))
        existing = QFileInfo(existing).absolutePath();
    const QString real = QFileInfo(existing).canonicalFilePath();
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    // The added slash keeps a sibling out: with root /data/docs, /data/docs2 shares the prefix but
    // does not lie inside. A path that cannot be resolved comes back empty and is refused.
    return !real.isEmpty() && !realRoot.isEmpty() && (real == realRoot || real.startsWith(realRoot + u'/'))
           && !QFileInfo(path).isSymLink();
}

} // namespace

System::System(KelvoApplication *, QObject *parent)
    : QObject(parent)
    , m_platform(buildPlatform())
    , m_desktopPlatform(isDesktop(m_platform))
#ifdef KELVO_DEBUG_BUILD
    , m_debugBuild(true)
#else
    , m_debugBuild(false)
#endif
{
    // Has to come before the logging decision below, which needs the publish stage from the
    // configuration.
    applyConfiguration();

    const bool mobile = m_platform == IOS || m_platform == Android || m_platform == BlackBerry;
    // Outside publish builds, messages are on for debug builds and on mobile platforms; a desktop
    // release build starts with them off.
    setLogOutputEnabled(!m_publishBuild && (m_debugBuild || mobile));

    m_macAddress = firstHardwareAddress();
    m_udid = deviceIdentifier();
}

// Settled at compile time. Android is tested before Linux because Qt defines the Linux macro there
// as well.
System::Platform System::buildPlatform()
{
#if defined(Q_OS_ANDROID)
    return Android;
#elif defined(Q_OS_IOS)
    return IOS;
#elif defined(Q_OS_MACOS)
    return Mac;
#elif defined(Q_OS_WIN)
    return Windows;
#elif defined(Q_OS_LINUX)
    return Linux;
#else
    return Unknown;
#endif
}

bool System::isDesktop(Platform platform)
{
    return platform == Mac || platform == Windows || platform == Linux;
}

void System::applyConfiguration()
{
    // The comparison is exact, including case; a missing or unknown value ends in the automatic
    // orientation.
    const QString orientation = getConfigValue(QStringLiteral("orientation")).toString();
    if (orientation == QLatin1String("landscape"))
        m_screenOrientation = ScreenOrientationLandscape;
    else if (orientation == QLatin1String("portrait"))
        m_screenOrientation = ScreenOrientationPortrait;
    else if (orientation == QLatin1String("sensorLandscape"))
        m_screenOrientation = ScreenOrientationSensorLandscape;
    else if (orientation == QLatin1String("sensorPortrait"))
        m_screenOrientation = ScreenOrientationSensorPortrait;
    else
        m_screenOrientation = ScreenOrientationAuto;

    m_publishBuild = getConfigValue(QStringLiteral("stage")).toString() == QLatin1String("publish");
}

// The path is looked up as one whole key, not split into steps, and an unknown key gives an
// invalid variant. The file is read on first use and again on later calls for as long as the map
// is empty.
QVariant System::getConfigValue(const QString &configPath)
{
    if (m_configuration.isEmpty())
        readConfiguration();
    return m_configuration.value(configPath);
}

void System::readConfiguration()
{
    const QString path = KelvoFileUtils::findFileOrDirectoryIncludingResources(QStringLiteral("qml/config.json"));
    QFile file(path);
    QByteArray text;
    // A file that is missing or cannot be opened leaves the text empty, and the configuration is
    // then built from that.
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly))
        text = file.readAll();
    m_configuration = ConfigurationText::read(text);
}

void System::setLogOutputEnabled(bool enabled)
{
    // A publish build refuses to turn messages on, but turning them off still works.
    if (m_publishBuild && enabled)
        return;
    // Done before the comparison, because the handler belongs to the process and the flag to this
    // object, so the two can differ. routeMessages ignores a request that changes nothing.
    routeMessages(enabled);
    if (m_logOutputEnabled == enabled)
        return;
    m_logOutputEnabled = enabled;
    Q_EMIT logOutputEnabledChanged();
}

void System::setEngineRendererEnabled(bool enabled)
{
    if (m_engineRenderer == enabled)
        return;
    m_engineRenderer = enabled;
    Q_EMIT engineRendererChanged();
}

void System::setGamePaused(bool paused)
{
    if (m_gamePaused == paused)
        return;
    m_gamePaused = paused;
    Q_EMIT gamePausedChanged();
}

int System::maxTextureSize() const
{
    return engine::Director::instance().configuration().maxTextureSize();
}

// Takes the first interface in Qt's order that is not loopback and has a hardware address; empty
// if there is none.
QString System::firstHardwareAddress()
{
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &networkInterface : interfaces) {
        if (networkInterface.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        const QString address = networkInterface.hardwareAddress();
        if (!address.isEmpty())
            return address;
    }
    return QString();
}

// A stable identifier of this machine that does not expose the raw machine id itself.
QString System::deviceIdentifier()
{
    const QByteArray machineId = QSysInfo::machineUniqueId();
    // Without this return, all machines lacking an id would share the identifier computed from
    // empty input.
    if (machineId.isEmpty())
        return QString();
    // A version 5 UUID is a hash of namespace and id, so the same machine gets the same text each
    // time.
    return QUuid::createUuidV5(deviceIdentifierNamespace(), machineId).toString(QUuid::WithoutBraces);
}

QVariantMap System::parse(const QString &stringData) const
{
    bool success = false;
    int errorPosition = -1;
    const QVariant value = QtJson::Json::parse(stringData, &success, &errorPosition);
    if (!success)
        qWarning("[System]- [WARNING]: System can't parse stringData file, error at character %d", errorPosition);
    // A result that is not a map, such as a list, comes out as an empty map.
    return value.toMap();
}

QString System::serializedValue(const QVariant &value, const QString &basePath) const
{
    QtJson::JsonWriter writer(basePath);
    const QByteArray text = writer.write(value);
    // Excessive depth is asked about first, so that it gets its own warning and not the one about
    // an unsupported type.
    if (writer.tooDeep()) {
        warnTooDeep();
        return QString();
    }
    if (!writer.succeeded()) {
        qWarning("[WARNING]: serializeData can't load a value of type %s", writer.unsupportedTypeName());
        return QString();
    }
    return QString::fromUtf8(text);
}

QString System::stringifyVariant(const QVariant &data, const QStringList &includes, const QString &basePath) const
{
    if (includes.isEmpty())
        return serializedValue(data, basePath);

    // The names select top-level keys only, and the output follows their order, not the map's.
    // Names a and b with values 1 and 2 give { a : 1, b : 2 }, each name in its quoted form. A
    // name absent from the map still gets an entry, written from an invalid variant.
    const QVariantMap map = ScriptValueConverter::toNative(data).toMap();
    QStringList entries;
    entries.reserve(includes.size());
    for (const QString &name : includes)
        entries.append(u' ' + QtJson::JsonWriter::quoted(name) + QLatin1String(" : ")
                       + serializedValue(map.value(name), basePath));
    return u'{' + entries.join(u',') + QLatin1String(" }");
}

QString System::stringifyWithBasePath(const QJSValue &data, const QStringList &includes, const QString &basePath) const
{
    // Checked before anything converts the value: with a list of names, toNative recurses through
    // it before the writer and its own depth limit come into play.
    if (!ScriptValueConverter::nestsWithin(data, QtJson::JsonWriter::MaximumNesting)) {
        warnTooDeep();
        return QString();
    }
    return stringifyVariant(QVariant::fromValue(data), includes, basePath);
}

QString System::stringify(const QJSValue &data, const QStringList &includes, QObject *sourceObject) const
{
    return stringifyWithBasePath(data, includes, KelvoFileUtils::getBasePath(sourceObject));
}

void System::warnTooDeep()
{
    qWarning("[WARNING]: serializeData can't write a value nested deeper than %d levels",
             QtJson::JsonWriter::MaximumNesting);
}

QString System::stringifyObject(QObject *data, const QStringList &includedProperties) const
{
    // A missing object is written like an invalid variant, with no base path.
    if (!data)
        return stringifyVariant(QVariant(), includedProperties, QString());

    QVariantMap properties;
    const QMetaObject *metaObject = data->metaObject();
    // Counting from 0 includes the properties inherited from base classes, such as objectName.
    for (int i = 0; i < metaObject->propertyCount(); ++i) {
        const QMetaProperty property = metaObject->property(i);
        const QString name = QString::fromLatin1(property.name());
        // Properties that were not asked for are not even read, so their getters do not run.
        if (property.isReadable() && (includedProperties.isEmpty() || includedProperties.contains(name)))
            properties.insert(name, property.read(data));
    }
    // The names are passed on once more, which gives the output the caller's order and an entry
    // for names the object does not have.
    return stringifyVariant(properties, includedProperties, KelvoFileUtils::getBasePath(data));
}

QVariantMap System::jsonMapWithPropertiesResolved(const QVariant &, const QStringList &, QObject *) const
{
    return QVariantMap();
}

QVariantMap System::jsonMapForObjectWithPropertiesResolved(QObject *, const QStringList &, QObject *) const
{
    return QVariantMap();
}

QString System::typeOf(const QVariant &variant) const
{
    // Converted first, so a script array is named "list" and a script object "map". Script null,
    // undefined and functions become invalid and are named "null".
    const QVariant value = ScriptValueConverter::toNative(variant);
    if (!value.isValid())
        return QStringLiteral("null");

    // These types have to be settled before the general conversions below: a QString can also
    // convert to an integer and would be called a number there.
    switch (value.typeId()) {
    case QMetaType::QVariantList:
        return QStringLiteral("list");
    case QMetaType::QStringList:
        return QStringLiteral("stringlist");
    case QMetaType::QVariantHash:
        return QStringLiteral("hash");
    case QMetaType::QVariantMap:
        return QStringLiteral("map");
    case QMetaType::QString:
        return QStringLiteral("string");
    case QMetaType::QByteArray:
        return QStringLiteral("bytearray");
    // A number still wrapped as a script value lands here, because unwrapping makes it a double; a
    // plain int goes on to the integer test and is named "number".
    case QMetaType::Double:
    case QMetaType::Float:
        return QStringLiteral("double");
    case QMetaType::Bool:
        return QStringLiteral("boolean");
    case QMetaType::ULongLong:
        return QStringLiteral("number");
    case QMetaType::QPointF:
        return QStringLiteral("point");
    case QMetaType::QColor:
        return QStringLiteral("color");
    case QMetaType::QUrl:
        return QStringLiteral("url");
    default:
        break;
    }
    // Asked before the string conversion, since numbers convert to strings as well.
    if (value.canConvert<qlonglong>())
        return QStringLiteral("number");
    if (value.canConvert<QString>())
        return QStringLiteral("string");
    return QStringLiteral("null");
}

// True for an existing, writable property whose value is its own. A bound property is left out,
// because its value follows from the binding and writing a stored one back would break it.
bool System::isPropertySerializableAtPooling(QObject *object, const QString &propertyName) const
{
    if (!object)
        return false;
    const int index = object->metaObject()->indexOfProperty(propertyName.toLatin1().constData());
    if (index < 0)
        return false;
    const QMetaProperty property = object->metaObject()->property(index);
    if (!property.isWritable())
        return false;
    // Two kinds of binding exist: this finds those on bindable C++ properties, the last line those
    // set up by QML.
    if (property.isBindable() && property.bindable(object).hasBinding())
        return false;
    return !QQmlPropertyPrivate::binding(QQmlProperty(object, propertyName));
}

void System::outputDeclarativePropertyInformation(QObject *, const QString &) const
{
}

// Stops only what is running and remembers it, so that idle timers and animations are not started
// on resuming. Descendants at every depth are covered, but not the object itself. A null object
// stops nothing, yet the game still counts as paused.
void System::pauseGameForObject(QObject *object)
{
    const QList<QObject *> descendants = object ? object->findChildren<QObject *>() : QList<QObject *>();
    for (QObject *child : descendants) {
        if (isDeclarativeTimer(child)) {
            if (child->property("running").toBool()) {
                child->setProperty("running", false);
                m_pausedDeclarativeTimers.append(child);
            }
        } else if (auto *timer = qobject_cast<QTimer *>(child)) {
            if (timer->isActive()) {
                timer->stop();
                m_stoppedTimers.append(timer);
            }
        } else if (auto *animation = qobject_cast<QAbstractAnimation *>(child)) {
            // An animation inside a group is left to the group, which controls its state.
            if (animation->state() == QAbstractAnimation::Running && !animation->group()) {
                animation->pause();
                m_pausedAnimations.append(animation);
            }
        } else if (isStandaloneDeclarativeAnimation(child)) {
            // An animation that was paused already is not recorded and therefore stays paused
            // after resuming.
            if (child->property("running").toBool() && !child->property("paused").toBool()) {
                child->setProperty("paused", true);
                m_pausedAnimations.append(child);
            }
        }
    }
    setGamePaused(true);
}

// Works through everything recorded, whichever object it was paused for; the argument plays no
// part. After pausing two objects, one call resumes both.
void System::resumeGameForObject(QObject *)
{
    // Objects may have been destroyed during the pause; their guarded pointers are null by now and
    // are skipped. start() begins a full interval, not the rest of the interrupted one.
    for (const QPointer<QTimer> &timer : std::as_const(m_stoppedTimers)) {
        if (timer)
            timer->start();
    }
    for (const QPointer<QObject> &timer : std::as_const(m_pausedDeclarativeTimers)) {
        if (timer)
            timer->setProperty("running", true);
    }
    for (const QPointer<QObject> &animation : std::as_const(m_pausedAnimations)) {
        if (!animation)
            continue;
        // The list holds both C++ and declarative animations, and each kind is resumed in its own
        // way.
        if (auto *native = qobject_cast<QAbstractAnimation *>(animation.data()))
            native->resume();
        else
            animation->setProperty("paused", false);
    }
    // Emptied so that a second resume does not restart something stopped in the meantime.
    m_stoppedTimers.clear();
    m_pausedDeclarativeTimers.clear();
    m_pausedAnimations.clear();
    setGamePaused(false);
}

// Expects two numbers with a decimal point, whatever the locale: "3,4.5" gives (3, 4.5). "1,2,3"
// and "a,2" give (0, 0), which a caller cannot tell from a real "0,0".
QPointF System::pointFFromString(const QString &source) const
{
    const QStringList parts = source.split(u',');
    if (parts.size() != 2)
        return QPointF();
    bool xConverted = false;
    bool yConverted = false;
    const double x = parts.at(0).toDouble(&xConverted);
    const double y = parts.at(1).toDouble(&yConverted);
    return xConverted && yConverted ? QPointF(x, y) : QPointF();
}

// All checks of name, area and path come before the scene is drawn, so a refused call costs no
// rendering and creates no folder.
void System::captureScreenshot(const QString &fileName, qreal x, qreal y, qreal with, qreal height) const
{
    if (fileName.isEmpty()) {
        qWarning("[WARNING] screenshot - No filename specified!");
        return;
    }
    if (x < 0 || y < 0 || with <= 0 || height <= 0) {
        qWarning("[WARNING] wrong dimension!");
        return;
    }
    const QString documents = KelvoFileUtils::storageLocation(KelvoFileUtils::DocumentsLocation);
    if (documents.isEmpty())
        return;
    const QDir documentsDirectory(documents);
    // Brings absolute and relative names to one form. With documents in /d/, "/d/shots/a.png"
    // becomes "shots/a.png", and "a/../../x.png" becomes "../x.png", which the next test refuses.
    const QString relativeName = documentsDirectory.relativeFilePath(KelvoFileUtils::stripSchemeFromUrl(fileName));
    // The name is appended without a separator, so this relies on the documents location ending in
    // a slash. The textual tests come first; writesInside then follows links on the disk.
    if (relativeName == QLatin1String("..") || relativeName.startsWith(QLatin1String("../"))
        || QDir::isAbsolutePath(relativeName) || !writesInside(documents + relativeName, documents)) {
        qWarning().noquote() << "[WARNING] screenshot - the file" << fileName
                             << "would lie outside of the documents location, nothing is written";
        return;
    }
    // An ending is required but not interpreted: the image is saved as PNG whatever it says.
    if (!relativeName.contains(u'.')) {
        qWarning("[WARNING] No ending specified!");
        return;
    }
    // Subfolders are created only now that the path has been accepted.
    const qsizetype lastSlash = relativeName.lastIndexOf(u'/');
    if (lastSlash > 0)
        documentsDirectory.mkpath(relativeName.left(lastSlash));

    const QImage scene = renderRunningScene();
    if (scene.isNull())
        return;
    // The area is in pixels of the rendered image, not window units, and rounded to whole ones.
    // The third number serves as the width.
    const QRect area(qRound(x), qRound(y), qRound(with), qRound(height));
    if (!scene.copy(area).save(documents + relativeName, "PNG"))
        qWarning().noquote() << "[WARNING] screenshot - could not write" << documents + relativeName;
}

// Draws one extra frame off screen and returns it, or a null image when no scene runs or the
// texture cannot be used.
QImage System::renderRunningScene()
{
    engine::Director &director = engine::Director::instance();
    if (!director.runningScene())
        return QImage();
    // A window of 800 by 600 with a scale factor of 2 needs a texture of 1600 by 1200. The
    // renderer gets both sizes.
    const QSize pixelSize = (director.windowSize() * director.contentScaleFactor()).toSize();
    engine::RenderTexture texture(pixelSize);
    if (!texture.begin())
        return QImage();
    engine::Renderer renderer;
    renderer.beginFrame(pixelSize, director.windowSize());
    director.drawScene(renderer);
    // The frame has to be finished while the texture is still the target; the image is read after
    // both have ended.
    renderer.endFrame();
    texture.end();
    return texture.toImage();
}

double System::random()
{
    // Gives a number from 0 up to but not including 1 and moves this object's own generator on.
    return m_random.generateDouble();
}
