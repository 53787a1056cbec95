#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The encrypted text that the game network client and service exchange: the password-based format of
// `openssl enc -aes-256-cbc -md md5 -a` ("Salted__", an 8-byte salt, AES-256-CBC with PKCS#7 padding, key and IV
// derived from password and salt by one round of chained MD5), Base64 with a line break after every 64 characters.
// The openssl command line reads what this writes and the other way round.
namespace PayloadCipher {

constexpr int saltLength = 8;

// A fresh salt from the system's random source.
QByteArray randomSalt();

// Encrypts with the given salt (saltLength bytes); no line break at the end. Empty when the salt is malformed.
QString encrypt(const QByteArray &plainText, const QByteArray &password, const QByteArray &salt);
QString encrypt(const QByteArray &plainText, const QByteArray &password);

// Accepts any line breaks and surrounding white space. Nothing when the text is not in the format or the password
// does not fit.
std::optional<QByteArray> decrypt(const QString &encryptedText, const QByteArray &password);

} // namespace PayloadCipher
