#pragma once

#include "hashing/digest/digest_engine.hpp"

namespace hashgen {

// ISA-L: CRC-32 in its gzip / ISO-HDLC form, folded with carry-less
// multiplication.
EngineOpening open_isal_engine(HashAlgorithm algorithm);

}  // namespace hashgen
