/*
 * Signs and verifies update packages with Ed25519 through OpenSSL's EVP interface, keeping keys as
 * 32-byte raw values written in hex. rawKey turns hex text into an EVP key, fromHex insists on the
 * exact digit count, and the file functions read a whole file into memory before handing it to
 * signBytes or verifyBytes. signPackageFile writes the 64-byte signature as 128 hex digits and a
 * newline, which verifyPackageFile reads back through the same strict fromHex.
 */
#include "selfupdate/package_signature.h"

#include <QFile>
#include <cctype>
#include <memory>
#include <openssl/evp.h>

namespace selfupdate {

namespace {

constexpr int kKeyBytes = 32;
constexpr int kSignatureBytes = 64;

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// Strict: exactly the expected number of hex digits, nothing else.
QByteArray fromHex(const QByteArray& text, int bytes)
{
    const QByteArray trimmed = text.trimmed();
    // Example: for a 32-byte key, 64 hex digits with surrounding white space pass; 63 or 65
    // digits, or a blank inside, give empty. The isxdigit loop is needed because
    // QByteArray::fromHex skips characters that are not hex digits instead of failing.
    if (trimmed.size() != bytes * 2)
        return {};
    for (char c : trimmed) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return {};
    }
    return QByteArray::fromHex(trimmed);
}

Key rawKey(const QString& hex, bool isPrivate)
{
    const QByteArray raw = fromHex(hex.toLatin1(), kKeyBytes);
    // Empty bytes mean malformed hex; the null key makes signBytes and verifyBytes return before
    // any OpenSSL call would use it.
    if (raw.isEmpty())
        return {nullptr, &EVP_PKEY_free};
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw.constData());
    return {isPrivate ? EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytes, kKeyBytes)
                      : EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes, kKeyBytes),
            &EVP_PKEY_free};
}

QString rawHex(EVP_PKEY* key, bool isPrivate)
{
    unsigned char raw[kKeyBytes];
    size_t length = sizeof raw;
    const int ok = isPrivate ? EVP_PKEY_get_raw_private_key(key, raw, &length)
                             : EVP_PKEY_get_raw_public_key(key, raw, &length);
    return ok == 1 ? QString::fromLatin1(QByteArray(reinterpret_cast<char*>(raw), int(length)).toHex()) : QString();
}

QByteArray readFile(const QString& path, bool& ok)
{
    QFile f(path);
    ok = f.open(QIODevice::ReadOnly);
    return ok ? f.readAll() : QByteArray();
}

}  // namespace

SigningKey generateSigningKey()
{
    EVP_PKEY* generated = nullptr;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
        EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1 || EVP_PKEY_keygen(context.get(), &generated) != 1)
        return {};
    Key key(generated, &EVP_PKEY_free);
    return {rawHex(key.get(), true), rawHex(key.get(), false)};
}

QByteArray signBytes(const QByteArray& data, const QString& privateKeyHex)
{
    Key key = rawKey(privateKeyHex, true);
    DigestContext context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 takes no separate digest, so the digest type is null and the one-shot EVP_DigestSign
    // signs the whole data at once.
    if (!key || !context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return {};
    QByteArray signature(kSignatureBytes, '\0');
    size_t length = size_t(signature.size());
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()))
        != 1)
        return {};
    return signature;
}

bool verifyBytes(const QByteArray& data, const QByteArray& signature, const QString& publicKeyHex)
{
    Key key = rawKey(publicKeyHex, false);
    DigestContext context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!key || !context || signature.size() != kSignatureBytes
        || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char*>(data.constData()),
                            size_t(data.size()))
        == 1;
}

bool signPackageFile(const QString& packageFile, const QString& privateKeyHex)
{
    bool ok = false;
    const QByteArray signature = signBytes(readFile(packageFile, ok), privateKeyHex);
    if (!ok || signature.isEmpty())
        return false;
    QFile out(packageFile + kSignatureSuffix);
    // toHex gives lowercase digits; the trailing newline is removed again by the trim in fromHex
    // when verifying.
    const QByteArray text = signature.toHex() + '\n';
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(text) == text.size();
}

bool verifyPackageFile(const QString& packageFile, const QString& signatureFile, const QString& publicKeyHex)
{
    bool haveSignature = false, havePackage = false;
    // The signature is read and checked first, so a missing or malformed signature file fails
    // before the package is read into memory.
    const QByteArray signature = fromHex(readFile(signatureFile, haveSignature), kSignatureBytes);
    if (!haveSignature || signature.isEmpty())
        return false;
    const QByteArray package = readFile(packageFile, havePackage);
    return havePackage && verifyBytes(package, signature, publicKeyHex);
}

}  // namespace selfupdate
