/*
 * Holds the one accepted spelling of a photo id, and builds stored file names and text references
 * on it. stored_photo_name and parse_stored_photo_name must stay each other's inverse.
 */
#include "media/photo_id.hpp"

#include <algorithm>
#include <cstddef>

namespace quillnest {

namespace {

constexpr std::size_t id_length = 36;
constexpr std::string_view reference_prefix = "media:";
constexpr std::string_view thumbnail_suffix = ".thumb";

bool lower_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

}  // namespace

bool is_photo_id(std::string_view text) {
    if (text.size() != id_length) {
        return false;
    }
    for (std::size_t i = 0; i < id_length; ++i) {
        // Groups of 8-4-4-4-12 digits put the hyphens at 8, 13, 18 and 23.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !lower_hex(text[i])) {
            return false;
        }
    }
    // Position 14 is the version digit; 19 carries the variant bits 10xx, hence 8 to b.
    return text[14] == '4' &&
           (text[19] == '8' || text[19] == '9' || text[19] == 'a' || text[19] == 'b');
}

std::string stored_photo_name(std::string_view id, PhotoVariant variant) {
    std::string name(id);
    if (variant == PhotoVariant::Thumbnail) {
        name += thumbnail_suffix;
    }
    return name;
}

std::optional<StoredPhotoName> parse_stored_photo_name(std::string_view name) {
    StoredPhotoName parsed;
    if (name.ends_with(thumbnail_suffix)) {
        name.remove_suffix(thumbnail_suffix.size());
        parsed.variant = PhotoVariant::Thumbnail;
    }
    if (!is_photo_id(name)) {
        return std::nullopt;
    }
    parsed.id = std::string(name);
    return parsed;
}

bool is_photo_file_name(std::string_view name) {
    return parse_stored_photo_name(name).has_value();
}

std::vector<std::string> photo_references(std::string_view text) {
    std::vector<std::string> ids;
    // Resuming one character after a hit lets `media:media:<id>` still yield its id.
    for (std::size_t at = text.find(reference_prefix); at != std::string_view::npos;
         at = text.find(reference_prefix, at + 1)) {
        // substr stops at the end of the text, so a cut-off id comes out short and is refused.
        const std::string_view id = text.substr(at + reference_prefix.size(), id_length);
        if (is_photo_id(id) && std::ranges::find(ids, id) == ids.end()) {
            ids.emplace_back(id);
        }
    }
    return ids;
}

}  // namespace quillnest
