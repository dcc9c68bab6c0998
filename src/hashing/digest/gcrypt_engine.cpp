#include "hashing/digest/gcrypt_engine.hpp"

#include <gcrypt.h>

namespace hashgen {

namespace {

int gcrypt_algorithm(HashAlgorithm algorithm) {
    switch (algorithm) {
        case HashAlgorithm::Sha256:
            return GCRY_MD_SHA256;
        case HashAlgorithm::Md5:
            return GCRY_MD_MD5;
        case HashAlgorithm::Sha1:
            return GCRY_MD_SHA1;
        case HashAlgorithm::Sha512:
            return GCRY_MD_SHA512;
        case HashAlgorithm::Crc32:
            return GCRY_MD_CRC32;  // ISO-HDLC; its digest is the value, high byte first
        case HashAlgorithm::Sha224:
            return GCRY_MD_SHA224;
        case HashAlgorithm::Sha384:
            return GCRY_MD_SHA384;
        case HashAlgorithm::Blake2:
            return GCRY_MD_BLAKE2B_512;
        case HashAlgorithm::Sha3_256:
            return GCRY_MD_SHA3_256;
        case HashAlgorithm::Sha3_512:
            return GCRY_MD_SHA3_512;
    }
    return GCRY_MD_NONE;
}

class GcryptEngine final : public DigestEngine {
  public:
    GcryptEngine(gcry_md_hd_t handle, int algorithm) : handle_(handle), algorithm_(algorithm) {}
    ~GcryptEngine() override { gcry_md_close(handle_); }
    GcryptEngine(const GcryptEngine&) = delete;
    GcryptEngine& operator=(const GcryptEngine&) = delete;

    void feed(std::span<const std::byte> bytes) override {
        gcry_md_write(handle_, bytes.data(), bytes.size());
    }

    std::string finish() override {
        const unsigned char* digest = gcry_md_read(handle_, algorithm_);
        if (digest == nullptr) {
            digest_engine_broken("libgcrypt digest read failed");
        }
        return hex_text(std::span(digest, gcry_md_get_algo_dlen(algorithm_)));
    }

  private:
    gcry_md_hd_t handle_;
    int algorithm_;
};

// libgcrypt wants its initialisation once, before any thread uses it: done
// as the program starts, before main and so before any thread of ours, in
// every program that can compute a digest (this file is linked into each).
[[gnu::constructor]] void initialise_gcrypt() {
    if (gcry_check_version(nullptr) != nullptr) {
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    }
}

}  // namespace

EngineOpening open_gcrypt_engine(HashAlgorithm algorithm) {
    if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P) == 0) {
        return std::string("could not be initialised");
    }
    const int gcrypt = gcrypt_algorithm(algorithm);
    if (gcrypt == GCRY_MD_NONE) {
        return std::string("does not offer it");
    }
    gcry_md_hd_t handle = nullptr;
    const gcry_error_t error = gcry_md_open(&handle, gcrypt, 0);
    if (error != GPG_ERR_NO_ERROR) {
        return std::string(gcry_strerror(error));
    }
    return std::make_unique<GcryptEngine>(handle, gcrypt);
}

}  // namespace hashgen
