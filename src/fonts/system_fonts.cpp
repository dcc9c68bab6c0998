/*
 * Finds an installed font face that holds a given character, through fontconfig. load() does its
 * work once, on the first lookup: it loads the configuration and merges into drawable_ the
 * character sets of every font that drawable() accepts. find() tries the faces it returned before,
 * then rejects a character outside drawable_, and only then asks fontconfig for fonts ranked
 * against a sans-serif pattern, keeping the first drawable, unrefused one with a copy of its
 * character set. find_colour() lists colour fonts instead and remembers nothing. refuse() drops a
 * face from known_ and keeps it out of both lookups' results.
 */
#include "fonts/system_fonts.hpp"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace hashgen {

namespace {

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
struct CharSetDeleter {
    void operator()(FcCharSet* set) const { FcCharSetDestroy(set); }
};
struct ObjectSetDeleter {
    void operator()(FcObjectSet* set) const { FcObjectSetDestroy(set); }
};

// What stb_truetype, which rasterises the atlas, can draw: outlines in a
// TrueType or CFF (OpenType) file, not colour bitmaps.
bool drawable(FcPattern* font) {
    FcBool outline = FcFalse;
    FcBool colour = FcFalse;
    FcChar8* format = nullptr;
    if (FcPatternGetBool(font, FC_OUTLINE, 0, &outline) != FcResultMatch || !outline) {
        return false;
    }
    if (FcPatternGetBool(font, FC_COLOR, 0, &colour) == FcResultMatch && colour) {
        return false;
    }
    if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch) {
        return false;
    }
    const char* name = reinterpret_cast<const char*>(format);
    return std::strcmp(name, "TrueType") == 0 || std::strcmp(name, "CFF") == 0;
}

// Fontconfig numbers a variable font's named instances in the upper 16 bits
// of the index, the face in the file in the lower ones. stb_truetype applies
// no variations: every instance is drawn as its face's default one.
int face_in_file(int fontconfig_index) {
    // For example, 0x20003 (instance 2, face 3) gives face 3.
    return fontconfig_index & 0xFFFF;
}

}  // namespace

// Each known entry owns one character set reference; drawable_ and config_ may be null when load()
// never ran or stopped early.
SystemFonts::~SystemFonts() {
    for (const Known& known : known_) {
        FcCharSetDestroy(known.characters);
    }
    if (drawable_ != nullptr) {
        FcCharSetDestroy(drawable_);
    }
    if (config_ != nullptr) {
        FcConfigDestroy(config_);
    }
}

bool SystemFonts::load() {
    // load_failed_ is set before any step and cleared only at the end, so an early return leaves
    // it set and every later call returns false at once.
    if (config_ != nullptr || load_failed_) {
        return !load_failed_;
    }
    load_failed_ = true;
    config_ = FcInitLoadConfigAndFonts();
    drawable_ = FcCharSetCreate();
    if (config_ == nullptr || drawable_ == nullptr) {
        return false;
    }
    const std::unique_ptr<FcPattern, PatternDeleter> any(FcPatternCreate());
    const std::unique_ptr<FcObjectSet, ObjectSetDeleter> fields(
        FcObjectSetBuild(FC_CHARSET, FC_OUTLINE, FC_COLOR, FC_FONTFORMAT, nullptr));
    if (!any || !fields) {
        return false;
    }
    const std::unique_ptr<FcFontSet, FontSetDeleter> all(
        FcFontList(config_, any.get(), fields.get()));
    if (!all) {
        return false;
    }
    // drawable_ stays empty when no font qualifies, and find() then answers nullopt for every
    // character.
    for (int i = 0; i < all->nfont; ++i) {
        FcCharSet* characters = nullptr;
        if (drawable(all->fonts[i]) &&
            FcPatternGetCharSet(all->fonts[i], FC_CHARSET, 0, &characters) == FcResultMatch) {
            FcCharSetMerge(drawable_, characters, nullptr);
        }
    }
    load_failed_ = false;
    return true;
}

std::optional<FontFace> SystemFonts::find(char32_t c) {
    // Faces found before are tried first, in the order they were found, so a character one of them
    // covers needs no new query.
    for (const Known& known : known_) {
        if (FcCharSetHasChar(known.characters, c)) {
            return known.face;
        }
    }
    // A character outside the union of all drawable fonts cannot be found below, so the sort is
    // skipped.
    if (!load() || !FcCharSetHasChar(drawable_, c)) {
        return std::nullopt;
    }
    const std::unique_ptr<FcCharSet, CharSetDeleter> wanted(FcCharSetCreate());
    const std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
    if (!wanted || !pattern || !FcCharSetAddChar(wanted.get(), c)) {
        return std::nullopt;
    }
    FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted.get());
    // FcFontSort ranks fonts by the whole pattern, not only by c, so the loop still checks each
    // font's character set and takes the best-ranked one that holds c.
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcConfigSubstitute(config_, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const std::unique_ptr<FcFontSet, FontSetDeleter> sorted(
        FcFontSort(config_, pattern.get(), FcFalse, nullptr, &result));
    if (!sorted) {
        return std::nullopt;
    }
    for (int i = 0; i < sorted->nfont; ++i) {
        FcPattern* font = sorted->fonts[i];
        FcCharSet* characters = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &characters) != FcResultMatch ||
            !FcCharSetHasChar(characters, c) || !drawable(font) ||
            FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) {
            continue;
        }
        // When FC_INDEX is absent, index stays 0, the file's first face.
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        FontFace face{reinterpret_cast<const char*>(file), face_in_file(index)};
        if (std::find(refused_.begin(), refused_.end(), face) != refused_.end()) {
            continue;
        }
        // FcCharSetCopy takes a reference of known_'s own, so the set outlives sorted; refuse() or
        // the destructor releases it.
        known_.push_back({face, FcCharSetCopy(characters)});
        return face;
    }
    return std::nullopt;
}

std::optional<FontFace> SystemFonts::find_colour(char32_t c) {
    if (!load()) {
        return std::nullopt;
    }
    const std::unique_ptr<FcCharSet, CharSetDeleter> wanted(FcCharSetCreate());
    const std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
    const std::unique_ptr<FcObjectSet, ObjectSetDeleter> fields(
        FcObjectSetBuild(FC_CHARSET, FC_COLOR, FC_FILE, FC_INDEX, nullptr));
    if (!wanted || !pattern || !fields || !FcCharSetAddChar(wanted.get(), c)) {
        return std::nullopt;
    }
    FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted.get());
    FcPatternAddBool(pattern.get(), FC_COLOR, FcTrue);
    // FcFontList keeps only colour fonts holding c, in no ranked order; the first unrefused one is
    // returned, and each call queries fontconfig again.
    const std::unique_ptr<FcFontSet, FontSetDeleter> found(
        FcFontList(config_, pattern.get(), fields.get()));
    for (int i = 0; found != nullptr && i < found->nfont; ++i) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(found->fonts[i], FC_FILE, 0, &file) != FcResultMatch) {
            continue;
        }
        FcPatternGetInteger(found->fonts[i], FC_INDEX, 0, &index);
        FontFace face{reinterpret_cast<const char*>(file), face_in_file(index)};
        if (std::find(refused_.begin(), refused_.end(), face) == refused_.end()) {
            return face;
        }
    }
    return std::nullopt;
}

void SystemFonts::refuse(const FontFace& face) {
    // known_ owns these character sets, so each is freed before its entry is erased.
    std::erase_if(known_, [&](const Known& known) {
        if (known.face != face) {
            return false;
        }
        FcCharSetDestroy(known.characters);
        return true;
    });
    // refused_ keeps each face once, however often it is refused.
    if (std::find(refused_.begin(), refused_.end(), face) == refused_.end()) {
        refused_.push_back(face);
    }
}

}  // namespace hashgen
