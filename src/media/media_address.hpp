#pragma once

#include "media/photo_seal.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace quillnest {

// What the page asks for at `/media/<id>` (the display copy) or `/media/<id>?thumb` (the
// thumbnail) of the app's own origin.
struct MediaRequest {
    std::string id;
    PhotoVariant variant;
};

// The request a path and query name, or nothing when they are not exactly one of the two forms
// with an id in the program's own form: no other query, no escapes, no further path.
std::optional<MediaRequest> parse_media_address(std::string_view path_and_query);

}  // namespace quillnest
