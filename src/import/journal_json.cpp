#include "import/journal_json.hpp"

#include "import/import_limits.hpp"
#include "import/journal_entries.hpp"

#include <algorithm>
#include <cctype>
#include <exception>
#include <new>
#include <optional>

namespace quillnest {

namespace {

using Json = nlohmann::json;

// Thrown by the parser's callback to stop at the first array or object nested too deep.
struct TooDeep {};

// The byte where the nesting first goes past the limit, found by the same count the parser
// keeps: brackets outside strings. Only asked once the parser has stopped there, so the text is
// well-formed up to that point.
std::optional<std::size_t> too_deep_at(std::string_view text) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > import_max_nesting) {
                return i;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::nullopt;
}

}  // namespace

Decoded<Json> parse_journal_json(std::string_view text, std::string_view file) {
    if (auto checked = check_text(text, file); !checked) {
        return std::unexpected(checked.error());
    }
    // The callback sees each array and object as it opens, with the number already open around
    // it; the parser itself keeps its state on the heap, so stopping here bounds both the tree
    // and every recursive walk over it later.
    const Json::parser_callback_t bound = [](int depth, Json::parse_event_t event, Json&) {
        if ((event == Json::parse_event_t::object_start ||
             event == Json::parse_event_t::array_start) &&
            depth >= import_max_nesting) {
            throw TooDeep{};
        }
        return true;
    };
    try {
        return Json::parse(text, bound);
    } catch (const TooDeep&) {
        const std::size_t at = too_deep_at(text).value_or(0);
        return std::unexpected(
            line_reason(file, line_at(text, at),
                        "JSON 嵌套超过 " + std::to_string(import_max_nesting) + " 层"));
    } catch (const Json::parse_error& error) {
        // The byte count is of the last byte read, from 1.
        const std::size_t at = error.byte > 0 ? error.byte - 1 : 0;
        return std::unexpected(line_reason(file, line_at(text, at), "不是有效的 JSON"));
    } catch (const Json::exception&) {
        // A number too large for any type, which the parser reports without a place.
        return std::unexpected(std::string(file) + ": 不是有效的 JSON");
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string(file) + ": 内存不足，无法读取");
    }
}

bool has_json_extension(std::string_view name) {
    constexpr std::string_view extension = ".json";
    if (name.size() < extension.size()) {
        return false;
    }
    const std::string_view end = name.substr(name.size() - extension.size());
    return std::ranges::equal(end, extension, [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

bool in_imported_years(std::chrono::year_month_day day) {
    return day.year() >= std::chrono::year(import_first_year) &&
           day.year() <= std::chrono::year(import_last_year);
}

std::string imported_years_text() {
    return std::to_string(import_first_year) + " 至 " + std::to_string(import_last_year) + " 年";
}

Decoded<void> count_json_entry(const Journal& journal, std::string_view file) {
    if (journal.entries.size() >= import_max_entries) {
        return std::unexpected(std::string(file) + ": 条目超过 " +
                               std::to_string(import_max_entries) + " 篇，无法一次导入");
    }
    return {};
}

const std::string* json_text(const Json& object, std::string_view key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto member = object.find(key);
    if (member == object.end() || !member->is_string()) {
        return nullptr;
    }
    return member->get_ptr<const std::string*>();
}

}  // namespace quillnest
