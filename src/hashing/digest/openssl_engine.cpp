#include "hashing/digest/openssl_engine.hpp"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <array>

namespace hashgen {

namespace {

struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

const EVP_MD* evp_md(HashAlgorithm algorithm) {
    switch (algorithm) {
        case HashAlgorithm::Sha256:
            return EVP_sha256();
        case HashAlgorithm::Md5:
            return EVP_md5();
        case HashAlgorithm::Sha1:
            return EVP_sha1();
        case HashAlgorithm::Sha512:
            return EVP_sha512();
        case HashAlgorithm::Sha224:
            return EVP_sha224();
        case HashAlgorithm::Sha384:
            return EVP_sha384();
        case HashAlgorithm::Blake2:
            return EVP_blake2b512();
        case HashAlgorithm::Sha3_256:
            return EVP_sha3_256();
        case HashAlgorithm::Sha3_512:
            return EVP_sha3_512();
        case HashAlgorithm::Crc32:
            break;
    }
    return nullptr;
}

// The first error queued on this thread names the cause ("unsupported");
// later ones only say which step gave up. The queue is left empty.
std::string refusal_reason(const char* otherwise) {
    const unsigned long code = ERR_peek_error();
    const char* reason = code != 0 ? ERR_reason_error_string(code) : nullptr;
    ERR_clear_error();
    return reason != nullptr ? reason : otherwise;
}

class OpenSslEngine final : public DigestEngine {
  public:
    explicit OpenSslEngine(Context context) : context_(std::move(context)) {}

    void feed(std::span<const std::byte> bytes) override {
        if (EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size()) != 1) {
            digest_engine_broken("OpenSSL digest update failed");
        }
    }

    std::string finish() override {
        std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(context_.get(), digest.data(), &length) != 1) {
            digest_engine_broken("OpenSSL digest final failed");
        }
        return hex_text(std::span(digest.data(), length));
    }

  private:
    Context context_;
};

}  // namespace

EngineOpening open_openssl_engine(HashAlgorithm algorithm) {
    // Detached workers may still be hashing when the process ends: OpenSSL
    // must not tear its tables down in an exit handler under them. The first
    // initialisation decides, and this runs before any other OpenSSL call.
    if (OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) != 1) {
        return refusal_reason("could not be initialised");
    }
    const EVP_MD* md = evp_md(algorithm);
    if (md == nullptr) {
        return std::string("does not offer it");
    }
    Context context(EVP_MD_CTX_new());
    if (!context) {
        return refusal_reason("out of memory");
    }
    if (EVP_DigestInit_ex(context.get(), md, nullptr) != 1) {
        return refusal_reason("initialisation failed");
    }
    return std::make_unique<OpenSslEngine>(std::move(context));
}

}  // namespace hashgen
