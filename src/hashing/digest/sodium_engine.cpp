#include "hashing/digest/sodium_engine.hpp"

#include <sodium.h>

#include <array>

namespace hashgen {

namespace {

class SodiumBlake2bEngine final : public DigestEngine {
  public:
    // Only impossible lengths make the init fail: 64 is the maximum digest.
    SodiumBlake2bEngine() { crypto_generichash_init(&state_, nullptr, 0, kDigestBytes); }

    void feed(std::span<const std::byte> bytes) override {
        crypto_generichash_update(&state_, reinterpret_cast<const unsigned char*>(bytes.data()),
                                  bytes.size());
    }

    std::string finish() override {
        std::array<unsigned char, kDigestBytes> digest{};
        if (crypto_generichash_final(&state_, digest.data(), digest.size()) != 0) {
            digest_engine_broken("libsodium digest final failed");
        }
        return hex_text(digest);
    }

  private:
    static constexpr std::size_t kDigestBytes = crypto_generichash_BYTES_MAX;
    static_assert(kDigestBytes == 64);
    crypto_generichash_state state_{};
};

}  // namespace

EngineOpening open_sodium_engine(HashAlgorithm algorithm) {
    if (algorithm != HashAlgorithm::Blake2) {
        return std::string("does not offer it");
    }
    // Picks the BLAKE2b code for this CPU; without it the portable one runs.
    // Safe to repeat and thread-safe.
    if (sodium_init() < 0) {
        return std::string("could not be initialised");
    }
    return std::make_unique<SodiumBlake2bEngine>();
}

}  // namespace hashgen
