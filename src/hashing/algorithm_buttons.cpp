/*
 * Draws the "Hash Types: " label and three rows of algorithm buttons. A pressed button calls
 * generate with its algorithm and the frame's time, and every button is drawn disabled while
 * state.is_hashing holds.
 */
#include "hashing/algorithm_buttons.hpp"

#include <initializer_list>

#include "hashing/generate.hpp"

namespace hashgen {

namespace {

constexpr float kRowSpacing = 5.0f;

// The first button of a row starts a new line; each later one is placed beside the one before with
// same_line.
void button_row(AppState& state, FrameContext& frame, std::initializer_list<HashAlgorithm> row) {
    bool first = true;
    for (HashAlgorithm algorithm : row) {
        if (!first) {
            frame.ui.same_line();
        }
        first = false;
        // Read per button: a click earlier in this frame disables the rest.
        if (frame.ui.button(display_name(algorithm), !state.is_hashing)) {
            generate(state, algorithm, frame.now);
        }
    }
}

}  // namespace

void algorithm_button_block(AppState& state, FrameContext& frame) {
    frame.ui.label("Hash Types: ");
    frame.ui.space(kRowSpacing);
    button_row(
        state, frame,
        {HashAlgorithm::Sha256, HashAlgorithm::Md5, HashAlgorithm::Sha1, HashAlgorithm::Sha512});
    frame.ui.space(kRowSpacing);
    button_row(state, frame, {HashAlgorithm::Crc32, HashAlgorithm::Blake2});
    frame.ui.space(kRowSpacing);
    button_row(state, frame,
               {HashAlgorithm::Sha224, HashAlgorithm::Sha384, HashAlgorithm::Sha3_256,
                HashAlgorithm::Sha3_512});
}

}  // namespace hashgen
