/*
 * Serves CRC-32 through ISA-L and refuses every other algorithm. The engine keeps only the running
 * value.
 */
#include "hashing/digest/isal_engine.hpp"

#include <isa-l/crc.h>

namespace hashgen {

namespace {

class IsalCrc32Engine final : public DigestEngine {
  public:
    void feed(std::span<const std::byte> bytes) override {
        // Each call takes the previous value and returns the next, so the pieces chain to the same
        // result as a single call.
        crc_ = crc32_gzip_refl(crc_, reinterpret_cast<const unsigned char*>(bytes.data()),
                               bytes.size());
    }

    std::string finish() override { return crc32_text(crc_); }

  private:
    std::uint32_t crc_ = 0;  // crc32_gzip_refl applies the preset and final XOR itself
};

}  // namespace

EngineOpening open_isal_engine(HashAlgorithm algorithm) {
    if (algorithm != HashAlgorithm::Crc32) {
        return std::string("does not offer it");
    }
    return std::make_unique<IsalCrc32Engine>();
}

}  // namespace hashgen
