#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillnest {

// The id a linked image takes in the diary, or nothing when its file is not here to import. The
// path is as the text wrote it, without "file://".
using PhotoLookup = std::function<std::optional<std::string>(std::string_view path)>;

// Whether a linked file is one the diary can take in as a photo, by the ending of its name:
// .jpg .jpeg .png .webp .gif .heic .heif, in any case.
bool is_photo_path(std::string_view path);

// The GTK diary's txt2tags text as the Markdown this diary draws: bold, italic, strike, headings,
// lists (nesting kept), quotes, tables, rules and links in their Markdown forms; underline marks
// dropped; verbatim, raw and comment blocks kept as code blocks. An image found through
// `photo_id` is `![description](media:<id>)` on a line of its own; one it does not find stays
// as the text of its path. Text that would mean more in Markdown than it did there (a line of
// "=" or "-" under a paragraph, "# " at a line's start, a fence) is escaped.
std::string txt2tags_to_markdown(std::string_view text, const PhotoLookup& photo_id);

// The words of a line that is a txt2tags heading ("= Title =", "== Title ==", numbered
// "+ Title +"), with their marks taken off; nothing for any other line, and for a heading that
// holds an image, which then stays in the text.
std::optional<std::string> txt2tags_heading_title(std::string_view line);

}  // namespace quillnest
