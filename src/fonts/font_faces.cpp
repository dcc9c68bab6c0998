/*
 * Keeps one numbered list of faces for the shaper and the atlas. The constructor puts the built-in
 * fonts first, so their ids are their places in embedded_font_files(). System faces are appended
 * when fontconfig names them for a character, and each file is read once. A map from file path and
 * face index gives a face asked for again its old id.
 */
#include "fonts/font_faces.hpp"

#include "fonts/app_fonts.hpp"

namespace hashgen {

FontFaces::FontFaces() {
    for (const std::span<const unsigned char> embedded : embedded_font_files()) {
        // No file and face index 0: the bytes are the program image's own.
        faces_.push_back({nullptr, embedded, 0});
    }
}

std::optional<FaceId> FontFaces::open(const FontFace& found, bool colour) {
    // A face is known by its path and its index together, so two faces of one collection get
    // separate ids.
    const auto key = std::make_pair(found.file.string(), found.index);
    if (const auto known = system_ids_.find(key); known != system_ids_.end()) {
        return known->second;
    }
    std::unique_ptr<FontFile> file = FontFile::read(found.file);
    if (file == nullptr || !face_within(file->bytes(), found.index)) {
        // Gone or unreadable since fontconfig listed it.
        system_fonts_.refuse(found);
        return std::nullopt;
    }
    // The id is the face's position before it is appended, so ids stay dense and never move.
    const auto id = static_cast<FaceId>(faces_.size());
    const std::span<const unsigned char> bytes = file->bytes();
    faces_.push_back({std::move(file), bytes, found.index, colour});
    system_ids_.emplace(key, id);
    return id;
}

std::optional<FaceId> FontFaces::system_face_for(char32_t c) {
    // Each face open rejects is refused before fontconfig is asked again for `c`.
    while (const std::optional<FontFace> found = system_fonts_.find(c)) {
        if (const std::optional<FaceId> id = open(*found, false)) {
            return id;
        }
    }
    return std::nullopt;
}

std::optional<FaceId> FontFaces::colour_face_for(char32_t c) {
    while (const std::optional<FontFace> found = system_fonts_.find_colour(c)) {
        if (const std::optional<FaceId> id = open(*found, true)) {
            return id;
        }
    }
    return std::nullopt;
}

std::span<const unsigned char> FontFaces::bytes(FaceId face) const {
    // An id not below count() gives empty bytes, and index 0 below.
    return face < faces_.size() ? faces_[face].bytes : std::span<const unsigned char>{};
}

int FontFaces::index_in_file(FaceId face) const {
    return face < faces_.size() ? faces_[face].index : 0;
}

}  // namespace hashgen
