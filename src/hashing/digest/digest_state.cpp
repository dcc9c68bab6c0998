/*
 * DigestState takes an engine from the algorithm's candidates and passes feed and finish on to it.
 * The private constructor only stores the candidates, and take_first_accepting must then install
 * an engine. The public constructor, open and try_digest_text each do this; they differ only in
 * whether total refusal aborts or is returned. A large first piece makes race swap in the fastest
 * entrant. finish() releases the engine, so any later feed or finish aborts through misuse.
 */
#include "hashing/digest/digest_state.hpp"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "hashing/digest/digest_candidates.hpp"
#include "hashing/digest/engine_race.hpp"

namespace hashgen {

namespace {

[[noreturn]] void misuse(const char* what) {
    std::fprintf(stderr, "DigestState: %s\n", what);
    std::abort();
}

}  // namespace

DigestState::DigestState(HashAlgorithm algorithm)
    : DigestState(algorithm, digest_candidates(algorithm)) {
    // Here the reasons are gathered only to build the abort message.
    DigestRefusal refusal{algorithm, {}};
    if (!take_first_accepting(refusal)) {
        misuse(refusal_text(refusal).c_str());
    }
}

DigestState::DigestState(HashAlgorithm algorithm, std::span<const DigestCandidate> candidates)
    : algorithm_(algorithm), candidates_(candidates) {}

bool DigestState::take_first_accepting(DigestRefusal& refusal) {
    for (std::size_t i = 0; i < candidates_.size(); ++i) {
        // Candidates are tried in preference order, and chosen_ keeps the index so library() can
        // name it. A refusing candidate's reason is moved out of the variant into `refusal`.
        EngineOpening opened = candidates_[i].open(algorithm_);
        if (auto* engine = std::get_if<std::unique_ptr<DigestEngine>>(&opened)) {
            chosen_ = i;
            engine_ = std::move(*engine);
            return true;
        }
        refusal.refusals.push_back(
            {candidates_[i].library, std::move(std::get<std::string>(opened))});
    }
    return false;
}

std::variant<DigestState, DigestRefusal> DigestState::open(HashAlgorithm algorithm) {
    return open(algorithm, digest_candidates(algorithm));
}

std::variant<DigestState, DigestRefusal> DigestState::open(
    HashAlgorithm algorithm, std::span<const DigestCandidate> candidates) {
    DigestState state(algorithm, candidates);
    DigestRefusal refusal{algorithm, {}};
    if (!state.take_first_accepting(refusal)) {
        return refusal;
    }
    return state;
}

DigestState::DigestState(DigestState&&) noexcept = default;
DigestState& DigestState::operator=(DigestState&&) noexcept = default;
DigestState::~DigestState() = default;

std::span<const std::byte> DigestState::race(std::span<const std::byte> piece) {
    std::vector<std::unique_ptr<DigestEngine>> entrants;
    std::vector<std::size_t> candidate_of;
    // The current engine becomes entrant 0, the default that pick_entrant keeps unless a
    // challenger wins by the margin. candidate_of maps each entrant back to its candidate index.
    entrants.push_back(std::move(engine_));
    candidate_of.push_back(chosen_);
    for (std::size_t i = 0; i < candidates_.size(); ++i) {
        if (i == chosen_) {
            continue;
        }
        // One that refuses simply does not run.
        EngineOpening opened = candidates_[i].open(algorithm_);
        if (auto* engine = std::get_if<std::unique_ptr<DigestEngine>>(&opened)) {
            entrants.push_back(std::move(*engine));
            candidate_of.push_back(i);
        }
    }
    std::size_t keep = 0;
    // With a single entrant nothing is timed and the piece comes back whole. After a race every
    // entrant has already digested the first kRacePrefix bytes, so the kept one continues from
    // there. The others are destroyed along with `entrants`.
    if (entrants.size() > 1) {
        keep = pick_entrant(time_entrants(entrants, piece));
        piece = piece.subspan(kRacePrefix);
    }
    chosen_ = candidate_of[keep];
    engine_ = std::move(entrants[keep]);
    return piece;
}

void DigestState::feed(std::span<const std::byte> bytes) {
    if (!engine_) {
        misuse("feed() on a finished or moved-from state");
    }
    // fed_ stays false after an empty piece, so a zero-length first feed does not use up the
    // chance to race.
    if (!fed_ && bytes.size() >= kRaceMinimumPiece && candidates_.size() > 1) {
        bytes = race(bytes);
    }
    fed_ = fed_ || !bytes.empty();
    engine_->feed(bytes);
}

void DigestState::feed(std::string_view text) {
    feed(std::as_bytes(std::span(text.data(), text.size())));
}

std::string DigestState::finish() && {
    if (!engine_) {
        misuse("finish() on a finished or moved-from state");
    }
    std::string text = engine_->finish();
    // An empty engine_ is what marks the state as finished.
    engine_.reset();
    return text;
}

std::variant<std::string, DigestRefusal> try_digest_text(HashAlgorithm algorithm,
                                                         std::span<const std::byte> bytes) {
    // Without open()'s variant: typed texts come through here, one per press.
    DigestState state(algorithm, digest_candidates(algorithm));
    DigestRefusal refusal{algorithm, {}};
    if (!state.take_first_accepting(refusal)) {
        return refusal;
    }
    // This is a single feed, so a text of at least kRaceMinimumPiece bytes still races.
    state.feed(bytes);
    return std::move(state).finish();
}

std::variant<std::string, DigestRefusal> try_digest_text(HashAlgorithm algorithm,
                                                         std::string_view text) {
    return try_digest_text(algorithm, std::as_bytes(std::span(text.data(), text.size())));
}

}  // namespace hashgen
