/*
 * Converts strings to UTF-8 bytes for PayloadCipher and back; a failed decryption becomes an
 * invalid QVariant, which documents can tell from the empty string of an empty text.
 */
#include "network/GameNetworkCipher.h"

#include "network/PayloadCipher.h"

GameNetworkCipher::GameNetworkCipher(QObject *parent)
    : QObject(parent)
{
}

QString GameNetworkCipher::encrypt(const QString &plainText, const QString &password) const
{
    return PayloadCipher::encrypt(plainText.toUtf8(), password.toUtf8());
}

QVariant GameNetworkCipher::decrypt(const QString &encryptedText, const QString &password) const
{
    const std::optional<QByteArray> plain = PayloadCipher::decrypt(encryptedText, password.toUtf8());
    if (!plain)
        return QVariant();
    return QString::fromUtf8(*plain);
}
