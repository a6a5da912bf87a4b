/*
 * Sets up certificate trust for https: the system's default authorities plus an optional PEM
 * bundle named in the connection settings. readCaBundle turns the bundle into DER certificates,
 * and loadConfiguredBundle reads it from the configured path. applyTrust turns on curl's
 * verification and registers a callback that adds those certificates to each connection's OpenSSL
 * store. verifyCertificateChain checks a given chain against the same trust directly with OpenSSL,
 * and certificateProblem turns a verification code into a message.
 */
#include "http/tls_trust.h"

#include "http/connection_settings.h"

#include <QFile>
#include <memory>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <openssl/x509_vfy.h>

namespace {

// Adapts an OpenSSL free function into a unique_ptr deleter, so each alias below frees its object
// with the matching function.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using StorePtr = std::unique_ptr<X509_STORE, Deleter<X509_STORE, X509_STORE_free>>;
using StoreContextPtr = std::unique_ptr<X509_STORE_CTX, Deleter<X509_STORE_CTX, X509_STORE_CTX_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

// Frees the stack together with every certificate in it. Certificates pushed into the stack belong
// to it from then on.
void freeCertificateStack(STACK_OF(X509)* stack)
{
    sk_X509_pop_free(stack, X509_free);
}
using StackPtr = std::unique_ptr<STACK_OF(X509), Deleter<STACK_OF(X509), freeCertificateStack>>;

// d2i_X509 moves the pointer it is given, hence the local copy. Malformed DER yields a null
// pointer.
X509Ptr fromDer(const QByteArray& der)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.constData());
    return X509Ptr(d2i_X509(nullptr, &bytes, long(der.size())));
}

// X509_STORE_add_cert takes its own reference, so the local certificate can be freed afterwards.
// Entries that do not parse are skipped.
void addAll(X509_STORE* store, const QList<QByteArray>& certificates)
{
    for (const QByteArray& der : certificates) {
        if (X509Ptr certificate = fromDer(der))
            X509_STORE_add_cert(store, certificate.get());  // a certificate already there is kept
    }
    // Clears errors queued here, such as one for a duplicate certificate, so they do not surface
    // in later OpenSSL calls on this thread.
    ERR_clear_error();
}

// curl hands over the OpenSSL context of each new connection after loading the system's authorities.
CURLcode addConfiguredAuthorities(CURL*, void* sslContext, void* certificates)
{
    // The data pointer is the configured list handed to CURLOPT_SSL_CTX_DATA. Returning CURLE_OK
    // lets the handshake go on whatever addAll did.
    addAll(SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext)),
           *static_cast<const QList<QByteArray>*>(certificates));
    return CURLE_OK;
}

// Cleared first so a failure leaves the list empty. An empty path means no bundle, which counts as
// success.
bool loadConfiguredBundle(QList<QByteArray>& certificates, QString& error)
{
    certificates.clear();
    const QString path = http::connectionSettings().caFile;
    return path.isEmpty() || http::readCaBundle(path, certificates, error);
}

}  // namespace

namespace http {

// Checks in order that the file exists, opens and is not blank. It then reads PEM certificates one
// after another and re-encodes each one as DER.
bool readCaBundle(const QString& path, QList<QByteArray>& derCertificates, QString& error)
{
    derCertificates.clear();
    QFile file(path);
    if (!file.exists()) {
        error = QStringLiteral("CA 证书文件 %1 不存在").arg(path);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("无法读取 CA 证书文件 %1").arg(path);
        return false;
    }
    const QByteArray pem = file.readAll();
    if (pem.trimmed().isEmpty()) {
        error = QStringLiteral("CA 证书文件 %1 是空的").arg(path);
        return false;
    }
    BioPtr bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    // The loop ends at the end of the data or at the first block that does not read as a
    // certificate.
    while (X509Ptr certificate = X509Ptr(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr))) {
        unsigned char* der = nullptr;
        const int length = i2d_X509(certificate.get(), &der);
        if (length > 0)
            derCertificates.append(QByteArray(reinterpret_cast<const char*>(der), length));
        // With a null output pointer, i2d_X509 allocates the buffer, which OPENSSL_free releases.
        OPENSSL_free(der);
    }
    // Reading past the last certificate leaves an error in the queue, and this drops it.
    ERR_clear_error();
    // every block must be a certificate: a damaged one would silently narrow the trust
    if (derCertificates.isEmpty() || derCertificates.size() != pem.count("-----BEGIN CERTIFICATE-----")) {
        derCertificates.clear();
        error = QStringLiteral("CA 证书文件 %1 不是 PEM 格式的证书").arg(path);
        return false;
    }
    return true;
}

QString verifyCertificateChain(const QList<QByteArray>& derChain, const QString& host)
{
    // An empty chain is reported like a certificate whose issuer cannot be found.
    if (derChain.isEmpty())
        return http_detail::certificateProblem(X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY);
    QList<QByteArray> configured;
    QString error;
    // The bundle is read again on each call, so a changed settings path is used at once.
    if (!loadConfiguredBundle(configured, error))
        return error;
    StorePtr store(X509_STORE_new());
    // The system's default authorities come first, then the configured bundle is added to them.
    X509_STORE_set_default_paths(store.get());
    addAll(store.get(), configured);

    X509Ptr leaf = fromDer(derChain.first());
    if (!leaf)
        return QStringLiteral("证书无法读取");
    StackPtr intermediates(sk_X509_new_null());
    // Entries after the first are untrusted intermediates that may help build the path. Ones that
    // do not parse are dropped.
    for (qsizetype i = 1; i < derChain.size(); ++i) {
        if (X509Ptr certificate = fromDer(derChain[i]))
            sk_X509_push(intermediates.get(), certificate.release());
    }
    StoreContextPtr context(X509_STORE_CTX_new());
    if (!X509_STORE_CTX_init(context.get(), store.get(), leaf.get(), intermediates.get()))
        return QStringLiteral("证书无法检查");
    // Requires the leaf to be usable as a TLS server certificate. A wrong purpose shows up as
    // X509_V_ERR_INVALID_PURPOSE.
    X509_STORE_CTX_set_purpose(context.get(), X509_PURPOSE_SSL_SERVER);
    X509_VERIFY_PARAM* parameters = X509_STORE_CTX_get0_param(context.get());
    QString bare = host;
    // A bracketed IPv6 host loses its brackets, so it can be parsed as an address.
    if (bare.startsWith(u'[') && bare.endsWith(u']'))
        bare = bare.mid(1, bare.size() - 2);
    const QByteArray name = bare.toUtf8();
    // an address literal is checked against the certificate's addresses, a name against its names
    if (!X509_VERIFY_PARAM_set1_ip_asc(parameters, name.constData()))
        X509_VERIFY_PARAM_set1_host(parameters, name.constData(), size_t(name.size()));
    // The error is read before the queue is cleared; certificateProblem only runs when
    // verification failed.
    const bool trusted = X509_verify_cert(context.get()) == 1;
    const int result = X509_STORE_CTX_get_error(context.get());
    ERR_clear_error();
    return trusted ? QString() : http_detail::certificateProblem(result);
}

}  // namespace http

namespace http_detail {

// Verification of the peer and of its name is always on. VERIFYHOST 2 is the value that makes curl
// check the name.
bool applyTrust(CURL* easy, QList<QByteArray>& configured, QString& error)
{
    if (!loadConfiguredBundle(configured, error))
        return false;
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // The callback is registered only when there is a bundle; otherwise curl uses the system's
    // authorities alone. It is given the list's address, so configured must outlive the transfer.
    if (!configured.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &addConfiguredAuthorities);
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &configured);
    }
    return true;
}

QString certificateProblem(long verifyResult)
{
    // Issuer, self-signed, untrusted and chain-length codes all give the one "untrusted" message.
    // Codes not listed fall back to OpenSSL's own text.
    switch (verifyResult) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return QStringLiteral("证书已过期");
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return QStringLiteral("证书尚未生效");
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return kNameMismatch;
    case X509_V_ERR_CERT_REVOKED:
        return QStringLiteral("证书已被吊销");
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
    case X509_V_ERR_CERT_CHAIN_TOO_LONG:
        return QStringLiteral("证书不受信任");
    case X509_V_ERR_INVALID_PURPOSE:
        return QStringLiteral("证书不是服务器证书");
    default:
        return QStringLiteral("证书无效（%1）").arg(QString::fromUtf8(X509_verify_cert_error_string(verifyResult)));
    }
}

}  // namespace http_detail
