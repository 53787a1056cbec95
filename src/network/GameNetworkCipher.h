#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// The payload cipher for documents: the game network's request layer encrypts every request and decrypts every
// answer with the game's secret through it.
class GameNetworkCipher : public QObject
{
    Q_OBJECT

public:
    explicit GameNetworkCipher(QObject *parent = nullptr);

    // The text in the encrypted format (UTF-8 inside), with a fresh random salt.
    Q_INVOKABLE QString encrypt(const QString &plainText, const QString &password) const;
    // The decrypted UTF-8 text, or undefined when the text is not in the format or the password does not fit.
    Q_INVOKABLE QVariant decrypt(const QString &encryptedText, const QString &password) const;
};
