#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillnest {

// The hashtags of a text as the GTK diary finds them, lower-cased, in order: "#" (or "＃")
// after the text's start or a character that is not a letter, digit, "_", "&" or "#",
// followed by letters, digits and "_" with at least one letter; a colour such as "#ff0000" and
// "#include" are not tags.
std::vector<std::string> txt2tags_hashtags(std::string_view text);

// Letters of the Latin, Greek and Cyrillic alphabets in lower case, other text as it is: how
// tags that differ only in case are found to be one.
std::string lower_case_text(std::string_view text);

}  // namespace quillnest
