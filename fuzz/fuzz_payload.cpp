// Decryption of game network payloads on arbitrary text: it must never crash, never read out of bounds, and a
// payload it encrypts must decrypt to the same bytes.
#include "network/PayloadCipher.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray password("secret");
    PayloadCipher::decrypt(QString::fromLatin1(bytes), password);
    PayloadCipher::decrypt(QString::fromLatin1(bytes.toBase64()), password);

    const QByteArray salt = bytes.left(PayloadCipher::saltLength).leftJustified(PayloadCipher::saltLength, 's');
    const std::optional<QByteArray> back
        = PayloadCipher::decrypt(PayloadCipher::encrypt(bytes, password, salt), password);
    if (!back || *back != bytes)
        __builtin_trap();
    return 0;
}
