// Any text as a day of the GTK diary: the conversion to Markdown, the title and the hashtags
// never crash, and what they make of UTF-8 text is UTF-8 text.
#include "base/utf8.hpp"
#include "import/txt2tags_hashtags.hpp"
#include "import/txt2tags_markdown.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the fuzzer's bytes
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool valid = !quillnest::utf8_problem(text);
    // Some photos found, some not, so that both ways out of a link are taken.
    const quillnest::PhotoLookup photos = [](std::string_view path) -> std::optional<std::string> {
        if (path.size() % 2 == 0) {
            return std::nullopt;
        }
        return "id";
    };
    const std::string markdown = quillnest::txt2tags_to_markdown(text, photos);
    const auto title = quillnest::txt2tags_heading_title(text.substr(0, text.find('\n')));
    const auto tags = quillnest::txt2tags_hashtags(text);
    if (!valid) {
        return 0;
    }
    if (quillnest::utf8_problem(markdown) || (title && quillnest::utf8_problem(*title))) {
        std::abort();
    }
    for (const std::string& tag : tags) {
        if (tag.empty() || quillnest::utf8_problem(tag)) {
            std::abort();
        }
    }
    return 0;
}
