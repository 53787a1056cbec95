// Particle descriptions on arbitrary text, read the way a particle item reads its file: a property list when the
// text looks like one, else JSON. Neither reader may crash, and a property list's values are always finite.
#include "particles/ParticlePropertyList.h"
#include "services/JsonReader.h"

#include <QGuiApplication>
#include <QPointF>
#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

bool finite(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double)
        return std::isfinite(value.toDouble());
    if (value.typeId() == QMetaType::QPointF)
        return std::isfinite(value.toPointF().x()) && std::isfinite(value.toPointF().y());
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    if (ParticlePropertyList::isPropertyList(text)) {
        const ParticlePropertyList::Description description = ParticlePropertyList::read(text);
        for (const QVariant &value : description.properties) {
            if (!finite(value))
                __builtin_trap();
        }
    } else {
        QtJson::JsonReader reader(text);
        reader.read();
    }
    return 0;
}
