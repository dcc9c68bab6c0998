#pragma once

// The visual lines of a box's text, kept up to date edit by edit: the same
// line starts as wrap_line_starts() gives for the whole text (text_wrap.hpp,
// the oracle), without wrapping the whole text again.
//
// Wrapping is a left-to-right pass whose whole state fits a few words
// (WrapProgress). The layout keeps that state every kSnapshotBytes of
// text (a snapshot), at places after which no line can start before them.
// An edit restarts the pass from the last snapshot before it and stops as
// soon as the pass, past the edit, is in the same state at the same place
// (shifted by the edit's length) as before: from there on the old lines
// hold. Typing in a paragraph re-wraps a few kilobytes, never the text.
// Lines and snapshots are kept in blocks (shifted_blocks.hpp), so an edit
// moves those after it at a cost per block, not per line.
//
// Where the pass does not meet the old state soon (a 30 MB line whose
// breaks all moved by one character), it goes on a piece at a time:
// work() lays out a given number of bytes per frame, and until it reaches
// them the old lines after the edit, shifted, stand in for the new ones.
// A new text (or width) is laid out the same way from its start.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "widgets/text_box/shifted_blocks.hpp"
#include "widgets/text_box/text_wrap.hpp"

namespace hashgen {

struct TextChange;
class TextBreaks;

class TextLayout {
  public:
    static constexpr std::size_t kSnapshotBytes = 4096;
    // How far past an edit the pass goes at once before it leaves the
    // rest to work().
    static constexpr std::size_t kEditBytes = std::size_t{64} << 10;

    // Snapshots every `snapshot_bytes`; lines and snapshots kept in blocks
    // of `block_items` (tests take both small).
    explicit TextLayout(std::size_t snapshot_bytes = kSnapshotBytes,
                        std::size_t block_items = Offsets::kBlockItems)
        : snapshot_bytes_(snapshot_bytes),
          block_items_(block_items),
          lines_(block_items),
          snapshots_(block_items),
          old_(block_items) {
        lines_.push_back(0);
    }

    // `width` in pixels; `wrap` false: lines end only at line feeds (a
    // one-line box).
    void reset(std::string_view text, float width, bool wrap);
    float width() const { return width_; }
    // Follows the changes that made `text` from the text laid out
    // (TextModel::changes(), oldest first; those already followed are
    // skipped by version). A change of the whole text starts anew.
    // Then lays out up to `bytes` (from where the first edit restarts it).
    void follow(const TextMetrics& metrics, std::string_view text, std::uint64_t version,
                const std::deque<TextChange>& changes, std::size_t bytes = kEditBytes);
    // Lays out up to about `bytes` more where the layout is not exact yet.
    // Returns true while some is left.
    bool work(const TextMetrics& metrics, std::string_view text, std::size_t bytes);
    bool exact() const { return done_; }

    // Visual lines: exact up to the point laid out, then the old lines
    // shifted (until work() reaches them), and none for text never laid out.
    std::size_t line_count() const;
    std::size_t line_start(std::size_t line) const;
    // The line holding byte `at` (the last line starting at or before it).
    std::size_t line_of(std::size_t at) const;
    // Bytes of text the visual lines cover; the rest is not laid out yet.
    std::size_t covered() const;

    // The distance from the start of `at`'s visual line to `at`, in units
    // of TextMetrics, measured from the nearest snapshot (a few kilobytes
    // at most) when the layout is exact there.
    TextMetrics::Units x_of(const TextMetrics& metrics, std::string_view text,
                            std::size_t at) const;

    // Where visual line `line` ends: the next line's start, or before the
    // line feed (or CR LF) that ends it.
    std::size_t line_end(std::string_view text, std::size_t line) const;

    // The last character boundary of `line` whose left edge is at or left
    // of `x` pixels from the line's start, and that edge (units): where a
    // line scrolled sideways starts to be drawn. From the nearest snapshot,
    // so a 30 MB line costs a few kilobytes.
    struct Place {
        std::size_t offset = 0;
        TextMetrics::Units x = 0;
    };
    Place seek(const TextMetrics& metrics, std::string_view text, std::size_t line, float x) const;

    // The caret stop nearest the point `x` pixels into visual line `line`:
    // a cluster boundary within the line (past the end of a wrapped line,
    // before its last cluster, as the next line starts right there).
    std::size_t hit(const TextMetrics& metrics, std::string_view text, TextBreaks& breaks,
                    std::size_t line, float x) const;

    // Where a caret at `at` is drawn: its visual line (a caret where a
    // wrapped line ends is at the start of the next) and its x in pixels.
    struct Caret {
        std::size_t line = 0;
        float x = 0.0f;
    };
    Caret caret(const TextMetrics& metrics, std::string_view text, std::size_t at) const;

    std::uint64_t version() const { return version_; }

  private:
    // The pass's state at a place: all it needs to go on from there.
    struct Snapshot {
        std::size_t at = 0;
        std::size_t line_start = 0;
        std::size_t word_start = 0;
        TextMetrics::Units line_width = 0;
        TextMetrics::Units word_width = 0;
        bool after_blank = false;
        std::size_t cluster_start = 0;
        TextMetrics::Units cluster_width = 0;
        ClusterTail tail = ClusterTail::control;
        // Kept through an edit earlier on its line because the pass hangs
        // in blanks there (the next character that is not a blank starts a
        // line, whatever came before): its place and that it hangs hold;
        // its width is from the line's start before the edit, and its
        // line_start a key shared by those kept on that line.
        bool loose = false;
        bool hangs(TextMetrics::Units limit) const { return after_blank && line_width > limit; }
        // Whether the pass goes on from both alike (the same lines follow).
        bool same_future(const Snapshot& other, TextMetrics::Units limit) const;
    };
    struct SnapshotShift {
        Snapshot operator()(Snapshot snapshot, std::int64_t by) const;
    };
    using Snapshots = ShiftedBlocks<Snapshot, SnapshotShift>;
    // The old layout after the last edits, in offsets of the current text:
    // line starts and snapshots, in stretches each ending where an old
    // pass stopped (`passes`) or at the end of the text.
    struct Old {
        explicit Old(std::size_t block_items)
            : starts(block_items), snapshots(block_items), passes(block_items) {}
        Offsets starts;
        Snapshots snapshots;
        Snapshots passes;
        std::size_t first_start = 0;  // entries before these are behind the pass
        std::size_t first_snapshot = 0;
        std::size_t first_pass = 0;
        void clear();
        // Keeps what lies past `end` (an edit's end) and moves it by `shift`.
        void keep_after(std::size_t end, std::int64_t shift, TextMetrics::Units limit);
        // Drops the entries behind the pass.
        void compact();
        // Passes over everything up to and including `at`.
        void drop_through(std::size_t at);
    };

    TextMetrics::Units limit() const;
    Snapshot state() const;
    void set_state(const Snapshot& snapshot);
    // Moves the lines the last piece of the pass found into lines_.
    void take_lines();
    void start_anew(std::size_t text_size);
    void edit(std::size_t at, std::size_t removed, std::size_t inserted);
    // Where the pass stops next: the next place it takes a snapshot or may
    // meet the old layout.
    std::size_t next_stop(std::size_t budget_end) const;
    void after_piece();
    // True when the pass met the old layout and took it over.
    bool meet_old();

    std::size_t snapshot_bytes_;
    std::size_t block_items_;
    float width_ = 0.0f;  // the wrapping width (huge for a one-line box)
    std::uint64_t version_ = 0;
    std::size_t text_size_ = 0;
    bool done_ = true;
    // The pass: its line starts (exact) and its state. progress_ holds only
    // the line it is on between pieces; lines_ all it laid out.
    WrapProgress progress_;
    Offsets lines_;
    bool pass_state_known_ = true;  // false once done by taking over old lines
    Snapshots snapshots_;
    std::size_t next_snapshot_ = 0;  // try to take one when the pass reaches here
    // Where the pass must have gone before it may meet the old layout: past
    // the last edit.
    std::size_t must_reach_ = 0;
    Old old_;
};

}  // namespace hashgen
