#pragma once

#include <string_view>
#include <vector>

namespace quillnest {

// The tags an entry's `tags` text carries, into `found` (emptied first, so that a caller reading
// many entries reuses its room): the pieces between ASCII commas, each trimmed of the white
// space JavaScript's trim() removes, empty ones dropped, each tag once, in the order they first
// appear. The views point into `tags`.
void distinct_tags(std::string_view tags, std::vector<std::string_view>& found);

// `text` without leading and trailing white space as JavaScript's trim() sees it.
std::string_view trim_white_space(std::string_view text);

}  // namespace quillnest
