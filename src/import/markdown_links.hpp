#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillnest {

// An image written inline in Markdown, `![alt](target)` or `![alt](<target> "title")`: the
// description and where the image is, as written (`<`, `>` and the title left out).
struct ImageLink {
    std::string_view alt;
    std::string_view target;
};

// The text with each image's target replaced by what `replace` gives for it, the rest byte for
// byte as it was; nothing from `replace` keeps that target. The export writes its photos' links
// and the import reads them back through this one scanner, so that what one rewrites the other
// finds again.
std::string replace_image_targets(
    std::string_view text,
    const std::function<std::optional<std::string>(const ImageLink&)>& replace);

}  // namespace quillnest
