/*
 * Stores passwords as 16 random salt bytes and a 32-byte PBKDF2-HMAC-SHA256 key of 4096
 * iterations, written as hex salt, '$', hex key. passwordMatches splits that text at the first
 * '$', derives again with the stored salt and compares the two keys.
 */
#include "service/store/password_hash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace service {
namespace {

constexpr int kIterations = 4096;

QByteArray derive(const QString& password, const QByteArray& salt)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, kIterations, 32);
}

}  // namespace

QString hashPassword(const QString& password)
{
    QByteArray salt(16, Qt::Uninitialized);
    // fillRange writes 32-bit words, so the 16 salt bytes take 4 words from the system generator.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    return QString::fromLatin1(salt.toHex() + '$' + derive(password, salt).toHex());
}

bool passwordMatches(const QString& password, const QString& stored)
{
    const qsizetype dollar = stored.indexOf(u'$');
    // A stored text with no '$', or with '$' first (an empty salt), never matches.
    if (dollar <= 0)
        return false;
    const QByteArray salt = QByteArray::fromHex(stored.left(dollar).toLatin1());
    const QByteArray expected = QByteArray::fromHex(stored.mid(dollar + 1).toLatin1());
    const QByteArray actual = derive(password, salt);
    // compare every byte so the time does not tell how much matched
    if (actual.size() != expected.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < actual.size(); ++i)
        diff |= static_cast<unsigned char>(actual[i] ^ expected[i]);
    return diff == 0;
}

}  // namespace service
