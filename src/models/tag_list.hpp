#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillnest {

// The tags an entry's `tags` text carries, into `found` (emptied first, so that a caller reading
// many entries reuses its room): the pieces between ASCII commas, each trimmed of the white
// space JavaScript's trim() removes, empty ones dropped, each tag once, in the order they first
// appear. The views point into `tags`.
void distinct_tags(std::string_view tags, std::vector<std::string_view>& found);

// The `tags` text with the tag `from` renamed `to`, or taken out when `to` is none: the entry's
// distinct tags in their order, joined by ", ", with `to` once, where the first of the two stood.
// None when the entry has no tag `from`. Both tags are trimmed and hold no comma.
std::optional<std::string> retagged(std::string_view tags, std::string_view from,
                                    std::optional<std::string_view> to);

// `text` without leading and trailing white space as JavaScript's trim() sees it.
std::string_view trim_white_space(std::string_view text);

}  // namespace quillnest
