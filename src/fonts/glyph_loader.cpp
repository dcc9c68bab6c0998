#include "fonts/glyph_loader.hpp"

#include <imgui.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <optional>

#include "fonts/app_fonts.hpp"
#include "fonts/borrowed_font.hpp"
#include "widgets/missing_glyphs.hpp"

namespace hashgen {

struct GlyphLoader::Source {
    std::unique_ptr<FontFile> file;  // null for a font built into the program
    std::span<const unsigned char> bytes;
    int index = 0;         // the face in a font collection
    bool checked = false;  // `info` was set up, or found unusable
    bool usable = false;
    stbtt_fontinfo info{};
    std::vector<char32_t> pending;  // for the next rebuild
    // Glyph ranges the atlas's configs point to, until they are dropped.
    std::deque<std::vector<ImWchar>> ranges;

    // Whether the rasteriser can draw from this face at all.
    bool drawable() {
        if (!checked) {
            checked = true;
            usable = face_within(bytes, index);
            const int offset = usable ? stbtt_GetFontOffsetForIndex(bytes.data(), index) : -1;
            usable = offset >= 0 && stbtt_InitFont(&info, bytes.data(), offset) != 0;
        }
        return usable;
    }

    bool has_glyph(char32_t c) {
        return drawable() && stbtt_FindGlyphIndex(&info, static_cast<int>(c)) != 0;
    }
};

namespace {

// Glyph ranges (first, last pairs ending in 0) covering these characters.
std::vector<ImWchar> ranges_of(std::vector<char32_t> characters) {
    std::sort(characters.begin(), characters.end());
    std::vector<ImWchar> ranges;
    for (const char32_t c : characters) {
        const auto wide = static_cast<ImWchar>(c);
        if (!ranges.empty() && (ranges.back() == wide || ranges.back() + 1 == wide)) {
            ranges.back() = wide;
        } else {
            ranges.push_back(wide);
            ranges.push_back(wide);
        }
    }
    ranges.push_back(0);
    return ranges;
}

}  // namespace

GlyphLoader::GlyphLoader(ImFontAtlas& atlas, ImFont& font)
    : atlas_(atlas),
      font_(font),
      base_configs_(atlas.ConfigData.Size),
      by_index_(atlas, font, faces_) {
    for (const std::span<const unsigned char> embedded : embedded_font_files()) {
        auto source = std::make_unique<Source>();
        source->bytes = embedded;
        sources_.push_back(std::move(source));
    }
}

GlyphLoader::~GlyphLoader() = default;

GlyphLoader::Source* GlyphLoader::open_system_face(const FontFace& face) {
    const auto key = std::make_pair(face.file.string(), face.index);
    if (const auto known = system_sources_.find(key); known != system_sources_.end()) {
        return known->second;
    }
    auto source = std::make_unique<Source>();
    source->file = FontFile::read(face.file);
    if (!source->file) {
        return nullptr;
    }
    source->bytes = source->file->bytes();
    source->index = face.index;
    if (!source->drawable()) {
        return nullptr;
    }
    Source* opened = source.get();
    sources_.push_back(std::move(source));
    system_sources_.emplace(key, opened);
    return opened;
}

GlyphLoader::Source* GlyphLoader::source_for(char32_t c) {
    for (const auto& source : sources_) {
        if (!source->file && source->has_glyph(c)) {
            return source.get();  // built into the program
        }
    }
    while (const std::optional<FontFace> face = system_fonts_.find(c)) {
        if (Source* source = open_system_face(*face)) {
            return source->has_glyph(c) ? source : nullptr;
        }
        // Gone since fontconfig listed it (removed, or replaced by something
        // unreadable), or in a form the rasteriser cannot read: ask for the
        // next font with this character.
        system_fonts_.refuse(*face);
    }
    return nullptr;
}

void GlyphLoader::forget_added() {
    atlas_.ConfigData.resize(base_configs_);
    // The system fonts' bytes are held only while the atlas uses them.
    sources_.erase(std::remove_if(sources_.begin(), sources_.end(),
                                  [](const auto& source) { return source->file != nullptr; }),
                   sources_.end());
    system_sources_.clear();
    for (const auto& source : sources_) {
        source->pending.clear();
        source->ranges.clear();
    }
    by_index_.forget();
    added_ = 0;
}

GlyphLoader::Outcome GlyphLoader::add(std::span<const char32_t> characters) {
    const Outcome outcome = gather(characters, Outcome::Unchanged);
    if (outcome != Outcome::Unchanged) {
        build();
    }
    return outcome;
}

GlyphLoader::Outcome GlyphLoader::gather(std::span<const char32_t> characters, Outcome outcome) {
    for (const char32_t c : characters) {
        if (font_.FindGlyphNoFallback(static_cast<ImWchar>(c)) != nullptr) {
            continue;
        }
        Source* source = source_for(c);
        if (source == nullptr) {
            continue;  // no font has it: the empty box stands for it
        }
        if (added_ == kMaxAddedGlyphs) {
            if (outcome == Outcome::Emptied) {
                break;  // more new characters at once than the bound
            }
            // Start again with what is wanted now; what is still in sight
            // comes back on the next frames.
            forget_added();
            outcome = Outcome::Emptied;
            // Its font's bytes were let go with the rest, and its file may have gone.
            source = source_for(c);
            if (source == nullptr) {
                continue;
            }
        }
        source->pending.push_back(c);
        ++added_;
        if (outcome == Outcome::Unchanged) {
            outcome = Outcome::Added;
        }
    }
    return outcome;
}

void GlyphLoader::build() {
    for (const auto& source : sources_) {
        if (source->pending.empty()) {
            continue;
        }
        const std::vector<ImWchar>& ranges =
            source->ranges.emplace_back(ranges_of(std::exchange(source->pending, {})));
        ImFontConfig config;
        config.FontNo = source->index;
        config.SizePixels = font_.FontSize;
        config.MergeMode = true;
        config.DstFont = &font_;
        config.GlyphRanges = ranges.data();
        if (source->file) {
            // Whole scripts from the system (CJK): a third of the atlas space
            // and of the time to rasterise, for a look hardly different.
            config.OversampleH = 1;
        }
        add_borrowed_font(atlas_, source->bytes, config);
    }
    atlas_.Build();
    by_index_.write_pixels();
}

GlyphLoader::Outcome GlyphLoader::take_in(MissingGlyphs& missing) {
    if (missing.empty() && by_index_.pending() == 0) {
        return Outcome::Unchanged;
    }
    Outcome outcome = Outcome::Unchanged;
    if (by_index_.pending() > 0 && added_ + by_index_.pending() > kMaxAddedGlyphs) {
        // As for characters: start again with what is wanted now.
        forget_added();
        outcome = Outcome::Emptied;
    }
    outcome = gather(missing.take(), outcome);
    const std::size_t staged = by_index_.stage(kMaxAddedGlyphs - added_);
    added_ += staged;
    if (staged > 0 && outcome == Outcome::Unchanged) {
        outcome = Outcome::Added;
    }
    if (outcome == Outcome::Unchanged) {
        return outcome;
    }
    build();
    if (outcome == Outcome::Emptied) {
        missing.forget_reported();
    }
    return outcome;
}

}  // namespace hashgen
