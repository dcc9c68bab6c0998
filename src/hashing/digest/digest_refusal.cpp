/*
 * Turns a DigestRefusal into one status line: the algorithm, then each library's reason in
 * preference order, or "no library offers it" when the list is empty.
 */
#include "hashing/digest/digest_refusal.hpp"

namespace hashgen {

std::string refusal_text(const DigestRefusal& refusal) {
    std::string text = std::string(display_name(refusal.algorithm)) + " is not available: ";
    if (refusal.refusals.empty()) {
        return text + "no library offers it";
    }
    for (std::size_t i = 0; i < refusal.refusals.size(); ++i) {
        const LibraryRefusal& refused = refusal.refusals[i];
        text += (i == 0 ? "" : ", ") + std::string(refused.library) + " refused it (" +
                refused.reason + ")";
    }
    return text;
}

}  // namespace hashgen
