/*
 * Encrypts and decrypts text in OpenSSL's salted format through the EVP functions. Both directions
 * derive key and IV from password and salt, then run the bytes through the same cipher routine.
 * Encrypting puts header and salt in front and wraps the Base64; decrypting checks and strips them
 * first. A failure gives an empty string or nullopt instead of partial output.
 */
#include "network/PayloadCipher.h"

#include <QRandomGenerator>

#include <openssl/evp.h>

#include <memory>

namespace {

const QByteArray saltedHeader = QByteArrayLiteral("Salted__");
// Key and IV sizes of AES-256-CBC. EVP_BytesToKey fills the arrays below to the cipher's own
// lengths, so a change of cipher must change these too.
constexpr int keyLength = 32;
constexpr int ivLength = 16;
constexpr int lineLength = 64;

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

struct KeyAndIv {
    unsigned char key[keyLength];
    unsigned char iv[ivLength];
};

// One MD5 digest has 16 bytes and 48 are needed, so three are chained: the first two form the key,
// the third the IV. OpenSSL reads exactly 8 salt bytes whatever the array holds; callers must
// ensure that size.
std::optional<KeyAndIv> deriveKey(const QByteArray &password, const QByteArray &salt)
{
    KeyAndIv derived;
    const int length = EVP_BytesToKey(EVP_aes_256_cbc(), EVP_md5(),
                                      reinterpret_cast<const unsigned char *>(salt.constData()),
                                      reinterpret_cast<const unsigned char *>(password.constData()),
                                      int(password.size()), 1, derived.key, derived.iv);
    if (length != keyLength)
        return std::nullopt;
    return derived;
}

std::optional<QByteArray> runCipher(const QByteArray &input, const KeyAndIv &derived, bool encrypting)
{
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context || EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, derived.key, derived.iv,
                                      encrypting ? 1 : 0) != 1)
        return std::nullopt;
    // Padding adds 1 to 16 bytes, so the output can outgrow the input: 20 bytes encrypt to 32, and
    // 16 also to 32. The true size is set at the end.
    QByteArray output(input.size() + EVP_MAX_BLOCK_LENGTH, Qt::Uninitialized);
    int written = 0;
    int finalWritten = 0;
    auto *out = reinterpret_cast<unsigned char *>(output.data());
    // The final call writes behind what the update wrote. When decrypting, it also checks the
    // padding, which is where a wrong password usually shows.
    if (EVP_CipherUpdate(context.get(), out, &written, reinterpret_cast<const unsigned char *>(input.constData()),
                         int(input.size())) != 1
        || EVP_CipherFinal_ex(context.get(), out + written, &finalWritten) != 1)
        return std::nullopt;
    output.truncate(written + finalWritten);
    return output;
}

// 100 bytes become 136 characters, in lines of 64, 64 and 8 with two breaks between them.
QString base64Lines(const QByteArray &bytes)
{
    const QByteArray encoded = bytes.toBase64();
    QString text;
    text.reserve(encoded.size() + encoded.size() / lineLength);
    for (qsizetype start = 0; start < encoded.size(); start += lineLength) {
        if (start > 0)
            text += QLatin1Char('\n');
        text += QLatin1String(encoded.mid(start, lineLength));
    }
    return text;
}

} // namespace

namespace PayloadCipher {

QByteArray randomSalt()
{
    QByteArray salt(saltLength, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), saltLength / sizeof(quint32));
    return salt;
}

QString encrypt(const QByteArray &plainText, const QByteArray &password, const QByteArray &salt)
{
    if (salt.size() != saltLength)
        return {};
    const std::optional<KeyAndIv> derived = deriveKey(password, salt);
    if (!derived)
        return {};
    const std::optional<QByteArray> cipherText = runCipher(plainText, *derived, true);
    if (!cipherText)
        return {};
    return base64Lines(saltedHeader + salt + *cipherText);
}

QString encrypt(const QByteArray &plainText, const QByteArray &password)
{
    return encrypt(plainText, password, randomSalt());
}

std::optional<QByteArray> decrypt(const QString &encryptedText, const QByteArray &password)
{
    QByteArray compact = encryptedText.toLatin1();
    // The strict decoding below stops at characters outside the Base64 alphabet, so line breaks
    // and blanks have to go first.
    compact.replace('\n', QByteArray()).replace('\r', QByteArray()).replace(' ', QByteArray());
    compact = compact.trimmed();
    const QByteArray::FromBase64Result decoded
        = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QByteArray &bytes = *decoded;
    const qsizetype headerLength = saltedHeader.size() + saltLength;
    // Padding makes even an empty text one full block, so the shortest valid input is 16 + 16 = 32
    // bytes; 40 bytes fail, as 24 is no multiple of 16.
    if (bytes.size() <= headerLength || !bytes.startsWith(saltedHeader)
        || (bytes.size() - headerLength) % EVP_CIPHER_block_size(EVP_aes_256_cbc()) != 0)
        return std::nullopt;
    const std::optional<KeyAndIv> derived = deriveKey(password, bytes.mid(saltedHeader.size(), saltLength));
    if (!derived)
        return std::nullopt;
    return runCipher(bytes.mid(headerLength), *derived, false);
}

} // namespace PayloadCipher
