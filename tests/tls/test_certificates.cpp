/*
 * Builds a throwaway certificate authority with OpenSSL and lets it sign server certificates,
 * returning each as PEM text. The constructor makes a P-256 key and a self-signed authority
 * certificate. Each call to issue() makes a fresh key, signs a certificate naming the given hosts
 * with the authority's key, and returns that certificate's PEM followed by the authority's. The
 * private Keys struct owns the authority's key and certificate and hands out serial numbers, which
 * lets issue() stay const. writeTestFile then puts any of these texts on disk.
 */
#include "test_certificates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {

// Runs the given PEM writer into a memory BIO and copies out the bytes it holds; the copy is taken
// before BIO_free releases that buffer.
QByteArray pemOf(int (*write)(BIO*, void*), void* object)
{
    BIO* bio = BIO_new(BIO_s_mem());
    write(bio, object);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray pem(data, int(size));
    BIO_free(bio);
    return pem;
}

QByteArray certificatePemOf(X509* certificate)
{
    return pemOf([](BIO* bio, void* x) { return PEM_write_bio_X509(bio, static_cast<X509*>(x)); }, certificate);
}

QByteArray keyPemOf(EVP_PKEY* key)
{
    return pemOf(
        [](BIO* bio, void* k) {
            return PEM_write_bio_PrivateKey(bio, static_cast<EVP_PKEY*>(k), nullptr, nullptr, 0, nullptr, nullptr);
        },
        key);
}

void addExtension(X509* certificate, X509* issuer, int nid, const QByteArray& value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    // The extension is built from OpenSSL's config syntax, such as "critical,CA:TRUE"; the context
    // set just above is what lets "hash" and "keyid" read the subject's and the issuer's keys.
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.constData());
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

X509* newCertificate(EVP_PKEY* key, const QString& commonName, int fromDays, int toDays, long serial)
{
    X509* certificate = X509_new();
    // OpenSSL counts versions from zero, so 2 makes an X.509 v3 certificate, the version that can
    // carry extensions.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
    // Validity is relative to now in whole days: fromDays -30 and toDays -1 give a certificate
    // that expired a day ago.
    X509_gmtime_adj(X509_getm_notBefore(certificate), long(fromDays) * 86400);
    X509_gmtime_adj(X509_getm_notAfter(certificate), long(toDays) * 86400);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName.toUtf8().constData()), -1, -1, 0);
    return certificate;
}

}  // namespace

struct TestCertificateAuthority::Keys {
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    // Mutable so that the const issue() can take the next serial. The authority's own certificate
    // takes 1, the first issued certificate 2, and so on, counted separately for each authority.
    mutable long serial = 1;
    ~Keys()
    {
        X509_free(certificate);
        EVP_PKEY_free(key);
    }
};

TestCertificateAuthority::TestCertificateAuthority(const QString& commonName) : keys_(std::make_unique<Keys>())
{
    keys_->key = EVP_EC_gen("P-256");
    keys_->certificate = newCertificate(keys_->key, commonName, -2, 365, keys_->serial++);
    // Self-signed: the issuer name equals the subject name, and the extensions below pass the
    // certificate as its own issuer.
    X509_set_issuer_name(keys_->certificate, X509_get_subject_name(keys_->certificate));
    addExtension(keys_->certificate, keys_->certificate, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(keys_->certificate, keys_->certificate, NID_key_usage, "critical,keyCertSign,cRLSign");
    // The issued certificates' authority key identifier "keyid" is taken from this subject key
    // identifier, so it must be present before issue() runs.
    addExtension(keys_->certificate, keys_->certificate, NID_subject_key_identifier, "hash");
    // Signing comes last, after the issuer name and every extension, because the signature covers
    // them.
    X509_sign(keys_->certificate, keys_->key, EVP_sha256());
}

TestCertificateAuthority::~TestCertificateAuthority() = default;

QByteArray TestCertificateAuthority::certificatePem() const
{
    return certificatePemOf(keys_->certificate);
}

TestCertificateAuthority::Issued TestCertificateAuthority::issue(const QStringList& names, int validFromDays,
                                                                 int validToDays) const
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    // The first name becomes the common name; QStringList::value gives an empty string for an
    // empty list.
    X509* certificate = newCertificate(key, names.value(0), validFromDays, validToDays, keys_->serial++);
    X509_set_issuer_name(certificate, X509_get_subject_name(keys_->certificate));
    QStringList alternatives;
    for (const QString& name : names)
        alternatives << (QHostAddress(name).isNull() ? QStringLiteral("DNS:") : QStringLiteral("IP:")) + name;
    addExtension(certificate, keys_->certificate, NID_subject_alt_name, alternatives.join(u',').toUtf8());
    addExtension(certificate, keys_->certificate, NID_basic_constraints, "CA:FALSE");
    addExtension(certificate, keys_->certificate, NID_ext_key_usage, "serverAuth");
    addExtension(certificate, keys_->certificate, NID_authority_key_identifier, "keyid");
    X509_sign(certificate, keys_->key, EVP_sha256());
    // A server presents its own certificate followed by the authority's. The new key and
    // certificate are freed once their PEM copies exist.
    Issued issued{certificatePemOf(certificate) + certificatePem(), keyPemOf(key)};
    X509_free(certificate);
    EVP_PKEY_free(key);
    return issued;
}

bool writeTestFile(const QString& path, const QByteArray& contents)
{
    // Parent folders are made first. The result is true only when the file opened and every byte
    // was written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}
