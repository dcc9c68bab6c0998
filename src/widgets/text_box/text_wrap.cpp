#include "widgets/text_box/text_wrap.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace hashgen {

TextMetrics::TextMetrics(const ImFont& font, float size)
    : font_(font), scale_(size / font.FontSize) {
    for (unsigned int c = 0; c < ascii_.size(); ++c) {
        // Neither line break is drawn.
        const bool drawn = c != '\r' && c != '\n';
        ascii_[c] = drawn ? units(font.GetCharAdvance(static_cast<ImWchar>(c)) * scale_) : 0;
    }
}

TextMetrics::Units TextMetrics::units(float pixels) {
    return pixels <= 0.0f ? 0 : static_cast<Units>(std::ceil(pixels * kUnitsPerPixel));
}

std::size_t TextMetrics::next_wide(const char* at, const char* end, Units& advance) const {
    if (last_length_ > 0 && static_cast<std::size_t>(end - at) >= last_length_) {
        std::size_t same = 0;
        while (same < last_length_ && at[same] == last_bytes_[same]) {
            ++same;
        }
        if (same == last_length_) {
            advance = last_advance_;
            return last_length_;
        }
    }
    unsigned int c = 0;
    // The toolkit's own decoder, so offsets fall where its editor's do.
    const int decoded = ImTextCharFromUtf8(&c, at, end);
    const ImVector<float>& advances = font_.IndexAdvanceX;
    advance = units(
        (static_cast<int>(c) < advances.Size ? advances.Data[c] : font_.FallbackAdvanceX) * scale_);
    last_wide_ = c;
    const std::size_t length = decoded > 0 ? static_cast<std::size_t>(decoded) : 1;
    // Kept only when well formed: how much of an ill-formed sequence the
    // decoder takes depends on the bytes after it.
    last_length_ = c != IM_UNICODE_CODEPOINT_INVALID ? length : 0;
    std::memcpy(last_bytes_.data(), at, last_length_);
    last_advance_ = advance;
    return length;
}

namespace {

// The width of text[from, to), whole characters.
TextMetrics::Units measure(const TextMetrics& metrics, std::string_view text, std::size_t from,
                           std::size_t to) {
    const char* const end = text.data() + text.size();
    TextMetrics::Units width = 0;
    while (from < to) {
        TextMetrics::Units advance = 0;
        from += metrics.next(text.data() + from, end, advance);
        width += advance;
    }
    return width;
}

}  // namespace

void continue_wrap(const TextMetrics& metrics, std::string_view text, float width,
                   WrapProgress& progress, std::size_t bytes, std::size_t max_lines) {
    std::vector<std::size_t>& starts = progress.line_starts;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const std::size_t stop = text.size() - progress.at > bytes ? progress.at + bytes : text.size();
    const TextMetrics::Units limit =
        width <= 0.0f ? 0 : static_cast<TextMetrics::Units>(width * TextMetrics::kUnitsPerPixel);
    std::size_t line_start = starts.back();
    std::size_t word_start = progress.word_start;
    TextMetrics::Units line_width = progress.line_width;
    TextMetrics::Units word_width = progress.word_width;
    bool after_blank = progress.after_blank;
    std::size_t cluster_start = progress.cluster_start;
    TextMetrics::Units cluster_width = progress.cluster_width;
    ClusterTail tail = progress.tail;
    std::size_t at = progress.at;
    // A new line from `from` (a character on the current line), which
    // holds the text up to `at`, `from_width` wide.
    const auto break_at = [&](std::size_t from, TextMetrics::Units from_width) {
        line_start = word_start = from;
        line_width = word_width = from_width;
        starts.push_back(from);
    };
    while (at < stop && starts.size() < max_lines) {
        const char c = begin[at];
        if (c == '\n') {
            ++at;
            starts.push_back(at);
            line_start = word_start = cluster_start = at;
            line_width = word_width = cluster_width = 0;
            after_blank = false;
            tail = ClusterTail::control;
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        if (byte > ' ' && byte < 0x7F && tail != ClusterTail::prepend) {
            // The common case: a run of printable ASCII within the line,
            // each character a cluster of its own.
            if (after_blank) {
                word_start = at;
                word_width = 0;
                after_blank = false;
            }
            TextMetrics::Units run = 0;
            TextMetrics::Units last = 0;
            std::size_t run_end = at;
            while (run_end < stop) {
                const auto next = static_cast<unsigned char>(begin[run_end]);
                if (next <= ' ' || next >= 0x7F) {
                    break;
                }
                last = metrics.ascii(next);
                if (line_width + run + last > limit) {
                    break;  // the general path below breaks the line
                }
                run += last;
                ++run_end;
            }
            if (run_end > at) {
                line_width += run;
                word_width += run;
                at = run_end;
                cluster_start = run_end - 1;
                cluster_width = metrics.ascii(static_cast<unsigned char>(begin[run_end - 1]));
                tail = ClusterTail::other;
                continue;
            }
        }
        TextMetrics::Units advance = 0;
        const std::size_t length = metrics.next(begin + at, end, advance);
        const unsigned int code = byte < 0x80 ? byte : metrics.last_wide();
        // How many copies of this character follow it at once (before
        // `stop`, as one step at a time would go): a long run of one blank
        // or one character without width is passed in one go.
        const auto repeats = [&] {
            const char* const character = begin + at;
            std::size_t next = at + length;
            std::size_t count = 0;
            while (next < stop && text.size() - next >= length &&
                   std::equal(character, character + length, begin + next)) {
                next += length;
                ++count;
            }
            return count;
        };
        if (c == ' ' || c == '\t' || code == 0x3000) {
            // Blanks never break a line: they hang past its end.
            const std::size_t count = 1 + repeats();
            line_width += advance * count;
            after_blank = true;
            tail = ClusterTail::other;
            at += length * count;
            continue;
        }
        const bool joins = continues_cluster(tail, code);
        if (after_blank) {
            if (joins) {
                // A mark on a blank hangs with it.
                line_width += advance;
                at += length;
                continue;
            }
            word_start = at;
            word_width = 0;
            after_blank = false;
        }
        if (!joins) {
            cluster_start = at;
            cluster_width = 0;
        }
        if (line_width + advance > limit && at > line_start) {
            if (word_start > line_start) {
                // Move the whole word down, unless it alone is too wide.
                break_at(word_start, word_width);
            }
            // Else break before this character's cluster: in Thai and the
            // like, back at the last place between words on the line.
            if (line_width + advance > limit && cluster_start > line_start &&
                starts.size() < max_lines) {
                unsigned int first = code;
                if (cluster_start < at) {
                    ImTextCharFromUtf8(&first, begin + cluster_start, end);
                }
                if (ComplexLineBreaks::is_complex(first)) {
                    if (!progress.complex_breaks) {
                        progress.complex_breaks = std::make_unique<ComplexLineBreaks>();
                    }
                    const std::size_t word =
                        progress.complex_breaks->last_break(text, line_start, cluster_start);
                    if (word > line_start && word < cluster_start) {
                        break_at(word, measure(metrics, text, word, at));
                    }
                }
                if (line_width + advance > limit && cluster_start > line_start &&
                    starts.size() < max_lines) {
                    break_at(cluster_start, cluster_width);
                }
            }
            if (starts.size() >= max_lines) {
                break;
            }
        }
        // A character without width, placed: the checks above leave its line
        // no wider than the box (or it joined a cluster that starts the
        // line), so copies of it that follow add nothing and cannot break
        // the line either, as long as each joins the one before it (or
        // not) as it did and leaves the same tail.
        std::size_t count = 1;
        if (advance == 0) {
            ClusterTail again = tail;
            if (continues_cluster(again, code) == joins && again == tail) {
                count += repeats();
                if (!joins) {
                    cluster_start = at + length * (count - 1);
                }
            }
        }
        line_width += advance;
        word_width += advance;
        cluster_width += advance;
        at += length * count;
    }
    progress.at = at;
    progress.word_start = word_start;
    progress.line_width = line_width;
    progress.word_width = word_width;
    progress.after_blank = after_blank;
    progress.cluster_start = cluster_start;
    progress.cluster_width = cluster_width;
    progress.tail = tail;
}

std::vector<std::size_t> wrap_line_starts(const TextMetrics& metrics, std::string_view text,
                                          float width, std::size_t max_lines) {
    WrapProgress progress;
    // Room for lines of some 40 characters, so a long text grows the list
    // only a few times.
    progress.line_starts.reserve(std::min(max_lines, text.size() / 40 + 1));
    continue_wrap(metrics, text, width, progress, text.size(), max_lines);
    return std::move(progress.line_starts);
}

std::string_view visual_line(std::string_view text, const std::vector<std::size_t>& starts,
                             std::size_t line) {
    const std::size_t begin = starts[line];
    std::size_t end = line + 1 < starts.size() ? starts[line + 1] : text.size();
    if (end > begin && text[end - 1] == '\n') {
        --end;
    }
    return text.substr(begin, end - begin);
}

DrawnPart drawn_part(const TextMetrics& metrics, std::string_view line, float width) {
    const char* const end = line.data() + line.size();
    const float limit = width * TextMetrics::kUnitsPerPixel;
    const std::size_t bytes = std::min(line.size(), kMaxDrawnLineBytes);
    TextMetrics::Units units = 0;
    std::size_t at = 0;
    while (at < bytes && static_cast<float>(units) <= limit) {
        TextMetrics::Units advance = 0;
        const std::size_t length = metrics.next(line.data() + at, end, advance);
        if (at + length > bytes) {
            break;  // whole characters only
        }
        units += advance;
        at += length;
    }
    return {line.substr(0, at), TextMetrics::pixels(units)};
}

std::size_t offset_in_line(const TextMetrics& metrics, std::string_view line, float x) {
    const char* const end = line.data() + line.size();
    const float units = x * TextMetrics::kUnitsPerPixel;
    TextMetrics::Units left = 0;
    std::size_t at = 0;
    while (at < line.size()) {
        TextMetrics::Units advance = 0;
        const std::size_t length = metrics.next(line.data() + at, end, advance);
        if (units < static_cast<float>(left) + static_cast<float>(advance) * 0.5f) {
            return at;
        }
        left += advance;
        at += length;
    }
    return line.size();
}

}  // namespace hashgen
