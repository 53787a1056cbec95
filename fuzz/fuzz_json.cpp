// The JSON reader on arbitrary bytes: it must never crash, never read out of bounds, and whatever it
// accepts must read back the same when its own text is read again.
#include "services/JsonReader.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QtJson::JsonReader reader(text);
    const QVariant value = reader.read();
    if (!reader.succeeded() && reader.errorPosition() > text.size())
        __builtin_trap();
    if (reader.succeeded()) {
        QtJson::JsonReader again(text);
        if (again.read() != value)
            __builtin_trap();
    }
    return 0;
}
