/*
 * Peels the fixed prefix and the optional thumbnail query off a view of the address, then lets
 * is_photo_id judge what remains.
 */
#include "media/media_address.hpp"

#include "media/photo_id.hpp"

namespace quillnest {

namespace {

constexpr std::string_view media_prefix = "/media/";
constexpr std::string_view thumbnail_query = "?thumb";

}  // namespace

std::optional<MediaRequest> parse_media_address(std::string_view path_and_query) {
    if (!path_and_query.starts_with(media_prefix)) {
        return std::nullopt;
    }
    std::string_view rest = path_and_query.substr(media_prefix.size());
    PhotoVariant variant = PhotoVariant::Display;
    if (rest.ends_with(thumbnail_query)) {
        rest.remove_suffix(thumbnail_query.size());
        variant = PhotoVariant::Thumbnail;
    }
    // The id check is exact, so it also refuses any slash, escape or other query still in `rest`.
    if (!is_photo_id(rest)) {
        return std::nullopt;
    }
    return MediaRequest{.id = std::string(rest), .variant = variant};
}

}  // namespace quillnest
