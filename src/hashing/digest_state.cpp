#include "hashing/digest_state.hpp"

#include <gcrypt.h>
#include <isa-l/crc.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace hashgen {

namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";

std::string hex_text(std::span<const unsigned char> digest) {
    std::string text;
    text.reserve(digest.size() * 2);
    for (unsigned char byte : digest) {
        text.push_back(kHexDigits[byte >> 4]);
        text.push_back(kHexDigits[byte & 0x0f]);
    }
    return text;
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "DigestState: %s\n", what);
    std::abort();
}

}  // namespace

// Each backing library hides behind this small surface.
class DigestState::Engine {
  public:
    virtual ~Engine() = default;
    virtual void feed(std::span<const std::byte> bytes) = 0;
    virtual std::string finish() = 0;
};

namespace {

// OpenSSL 3 EVP serves MD5, SHA-224/256/384/512 and BLAKE2b-512: its
// assembly uses the SHA extensions and vector units of the CPU it runs on.
// Each algorithm goes to the library bench/digest/compare.sh favours on this
// kind of machine; the README keeps its figures.
class EvpEngine final : public DigestState::Engine {
  public:
    explicit EvpEngine(const EVP_MD* md) : context_(EVP_MD_CTX_new()) {
        if (context_ == nullptr || md == nullptr || EVP_DigestInit_ex(context_, md, nullptr) != 1) {
            fail("OpenSSL digest could not be initialised");
        }
    }
    ~EvpEngine() override { EVP_MD_CTX_free(context_); }
    EvpEngine(const EvpEngine&) = delete;
    EvpEngine& operator=(const EvpEngine&) = delete;

    void feed(std::span<const std::byte> bytes) override {
        if (EVP_DigestUpdate(context_, bytes.data(), bytes.size()) != 1) {
            fail("OpenSSL digest update failed");
        }
    }

    std::string finish() override {
        std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(context_, digest.data(), &length) != 1) {
            fail("OpenSSL digest final failed");
        }
        return hex_text(std::span(digest.data(), length));
    }

  private:
    EVP_MD_CTX* context_;
};

// libgcrypt serves SHA3-256 and SHA3-512 (its Keccak has vector-unit code)
// and SHA-1: bench/digest/compare.sh puts it level with or ahead of OpenSSL
// for them.
class GcryptEngine final : public DigestState::Engine {
  public:
    explicit GcryptEngine(int algorithm) : algorithm_(algorithm) {
        // Selects and initialises the library; safe to repeat and thread-safe.
        if (gcry_check_version(nullptr) == nullptr ||
            gcry_md_open(&handle_, algorithm_, 0) != GPG_ERR_NO_ERROR) {
            fail("libgcrypt digest could not be initialised");
        }
    }
    ~GcryptEngine() override { gcry_md_close(handle_); }
    GcryptEngine(const GcryptEngine&) = delete;
    GcryptEngine& operator=(const GcryptEngine&) = delete;

    void feed(std::span<const std::byte> bytes) override {
        gcry_md_write(handle_, bytes.data(), bytes.size());
    }

    std::string finish() override {
        const unsigned char* digest = gcry_md_read(handle_, algorithm_);
        if (digest == nullptr) {
            fail("libgcrypt digest read failed");
        }
        return hex_text(std::span(digest, gcry_md_get_algo_dlen(algorithm_)));
    }

  private:
    int algorithm_;
    gcry_md_hd_t handle_ = nullptr;
};

// ISA-L serves CRC-32 in its gzip / ISO-HDLC form: it folds the input with
// carry-less multiplication, well ahead of the other packaged CRC-32s
// (libgcrypt, libdeflate, zlib) in bench/digest/compare.sh.
class Crc32Engine final : public DigestState::Engine {
  public:
    void feed(std::span<const std::byte> bytes) override {
        crc_ = crc32_gzip_refl(crc_, reinterpret_cast<const unsigned char*>(bytes.data()),
                               bytes.size());
    }

    std::string finish() override {
        std::string text(8, '0');
        for (std::size_t i = 0; i < 8; ++i) {
            text[7 - i] = kHexDigits[(crc_ >> (4 * i)) & 0x0f];
        }
        return text;
    }

  private:
    std::uint32_t crc_ = 0;  // crc32_gzip_refl applies the preset and final XOR itself
};

std::unique_ptr<DigestState::Engine> make_engine(HashAlgorithm algorithm) {
    // Detached workers may still be hashing when the process ends: OpenSSL
    // must not tear its tables down in an exit handler under them. The first
    // initialisation decides, and this runs before any other OpenSSL call.
    if (OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) != 1) {
        fail("OpenSSL could not be initialised");
    }
    switch (algorithm) {
        case HashAlgorithm::Sha256:
            return std::make_unique<EvpEngine>(EVP_sha256());
        case HashAlgorithm::Md5:
            return std::make_unique<EvpEngine>(EVP_md5());
        case HashAlgorithm::Sha1:
            return std::make_unique<GcryptEngine>(GCRY_MD_SHA1);
        case HashAlgorithm::Sha512:
            return std::make_unique<EvpEngine>(EVP_sha512());
        case HashAlgorithm::Crc32:
            return std::make_unique<Crc32Engine>();
        case HashAlgorithm::Sha224:
            return std::make_unique<EvpEngine>(EVP_sha224());
        case HashAlgorithm::Sha384:
            return std::make_unique<EvpEngine>(EVP_sha384());
        case HashAlgorithm::Blake2:
            return std::make_unique<EvpEngine>(EVP_blake2b512());
        case HashAlgorithm::Sha3_256:
            return std::make_unique<GcryptEngine>(GCRY_MD_SHA3_256);
        case HashAlgorithm::Sha3_512:
            return std::make_unique<GcryptEngine>(GCRY_MD_SHA3_512);
    }
    fail("unknown algorithm");
}

}  // namespace

DigestState::DigestState(HashAlgorithm algorithm)
    : algorithm_(algorithm), engine_(make_engine(algorithm)) {}

DigestState::DigestState(DigestState&&) noexcept = default;
DigestState& DigestState::operator=(DigestState&&) noexcept = default;
DigestState::~DigestState() = default;

void DigestState::feed(std::span<const std::byte> bytes) {
    if (!engine_) {
        fail("feed() on a finished or moved-from state");
    }
    engine_->feed(bytes);
}

void DigestState::feed(std::string_view text) {
    feed(std::as_bytes(std::span(text.data(), text.size())));
}

std::string DigestState::finish() && {
    if (!engine_) {
        fail("finish() on a finished or moved-from state");
    }
    std::string text = engine_->finish();
    engine_.reset();
    return text;
}

}  // namespace hashgen
