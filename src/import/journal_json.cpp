#include "import/journal_json.hpp"

#include "import/import_limits.hpp"
#include "import/journal_entries.hpp"

#include <algorithm>
#include <cctype>
#include <exception>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace quillnest {

namespace {

using Json = nlohmann::json;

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

// The parser's events, turned into one value per element of the top-level `entries` list and
// nothing for the rest of the document: only the open arrays and objects are counted there.
class EntryEvents {
  public:
    EntryEvents(const JsonEntryTaker& take, std::string_view file) : m_take(take), m_file(file) {}

    bool null() { return scalar(nullptr); }
    bool boolean(bool value) { return scalar(value); }
    bool number_integer(Json::number_integer_t value) { return scalar(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return scalar(value); }
    bool number_float(Json::number_float_t value, const Json::string_t& /*written*/) {
        return scalar(value);
    }
    bool string(Json::string_t& value) {
        if (building()) {
            return placed(Json(value));
        }
        return scalar(nullptr);
    }
    // JSON text holds no binary values; the parser never gives one.
    bool binary(Json::binary_t& /*value*/) { return scalar(nullptr); }

    bool start_object(std::size_t /*elements*/) { return open(Json::value_t::object); }
    bool start_array(std::size_t /*elements*/) { return open(Json::value_t::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(Json::string_t& name) {
        if (building()) {
            m_slot = &m_open.back()->get_ref<Json::object_t&>()[name];
        } else if (m_depth == 1 && m_top_object) {
            m_entries_next = name == "entries";
        }
        return true;
    }

    bool parse_error(std::size_t position, const std::string& /*token*/,
                     const nlohmann::detail::exception& error) {
        // A number too large for any type is reported without a place.
        if (dynamic_cast<const Json::parse_error*>(&error) != nullptr) {
            m_error_at = position;
        }
        return false;
    }

    [[nodiscard]] bool too_deep() const { return m_too_deep; }
    [[nodiscard]] std::optional<std::size_t> error_at() const { return m_error_at; }
    [[nodiscard]] bool listed() const { return m_listed; }
    std::optional<std::string>& refusal() { return m_refusal; }
    [[nodiscard]] const std::exception_ptr& thrown() const { return m_thrown; }

  private:
    // Whether the value that starts now is part of an element of the list.
    [[nodiscard]] bool building() const { return m_in_entries && m_depth >= 2 && !m_refusal; }

    // A value starts where the depth stands now: the document, a member of the top-level
    // object, or a part of an element.
    void starting(Json::value_t kind) {
        if (m_depth == 0) {
            m_top_object = kind == Json::value_t::object;
        } else if (m_depth == 1 && m_entries_next) {
            m_entries_next = false;
            // Which of two lists would count is for no reader to guess: the document is refused.
            if (m_entries_members++ > 0 && !m_refusal) {
                m_refusal = std::string(m_file) + ": 有不止一个 entries 列表，不是日记的导出";
            }
            m_listed = kind == Json::value_t::array;
            m_in_entries = m_listed;
        }
    }

    // Puts a value of an element where the events say it goes; the element taken once whole.
    bool placed(Json&& value) {
        Json* at = nullptr;
        if (m_open.empty()) {
            m_element = std::move(value);
            at = &m_element;
        } else if (Json& parent = *m_open.back(); parent.is_array()) {
            auto& items = parent.get_ref<Json::array_t&>();
            items.push_back(std::move(value));
            at = &items.back();
        } else {
            *m_slot = std::move(value);
            at = m_slot;
        }
        if (at->is_structured()) {
            m_open.push_back(at);
            return true;
        }
        return m_open.empty() ? deliver() : true;
    }

    template <typename Value>
    bool scalar(Value&& value) {
        if (building()) {
            return placed(Json(std::forward<Value>(value)));
        }
        starting(Json::value_t::null);
        return true;
    }

    bool open(Json::value_t kind) {
        // Counted as the parser opens each, so that stopping here bounds both the element and
        // every recursive walk over it later.
        if (m_depth >= import_max_nesting) {
            m_too_deep = true;
            return false;
        }
        const bool part = building();
        if (!part) {
            starting(kind);
        }
        ++m_depth;
        return part ? placed(Json(kind)) : true;
    }

    bool close() {
        --m_depth;
        if (m_in_entries && m_depth >= 2 && !m_open.empty()) {
            m_open.pop_back();
            return m_open.empty() ? deliver() : true;
        }
        if (m_depth == 1) {
            m_in_entries = false;
        }
        return true;
    }

    // Hands the whole element over and drops it. After a reason the rest of the document is
    // still read, since a fault of its text comes first.
    bool deliver() {
        try {
            if (!m_refusal) {
                if (auto taken = m_take(m_element, m_index); !taken) {
                    m_refusal = std::move(taken).error();
                }
            }
        } catch (...) {
            m_thrown = std::current_exception();
            return false;
        }
        ++m_index;
        m_element = nullptr;
        return true;
    }

    const JsonEntryTaker& m_take;
    std::string_view m_file;
    int m_depth = 0;
    bool m_top_object = false;
    bool m_entries_next = false;
    bool m_in_entries = false;
    bool m_listed = false;
    std::size_t m_entries_members = 0;
    Json m_element;
    std::vector<Json*> m_open;
    Json* m_slot = nullptr;
    std::size_t m_index = 0;
    bool m_too_deep = false;
    std::optional<std::size_t> m_error_at;
    std::optional<std::string> m_refusal;
    std::exception_ptr m_thrown;
};

}  // namespace

Decoded<bool> read_json_entries(std::string_view text, std::string_view file,
                                const JsonEntryTaker& take) {
    EntryEvents events(take, file);
    bool read = false;
    try {
        read = Json::sax_parse(text, &events);
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string(file) + ": 内存不足，无法读取");
    }
    if (events.thrown()) {
        std::rethrow_exception(events.thrown());
    }
    if (!read) {
        // The parser checks the UTF-8 of every string and takes no other byte beyond ASCII, so
        // text it reads whole is good; the first bad byte is looked for only once it stops,
        // and comes before what stopped it.
        TRY(check_text(text, file));
        if (events.too_deep()) {
            const std::size_t at = too_deep_at(text).value_or(0);
            return std::unexpected(
                line_reason(file, line_at(text, at),
                            "JSON 嵌套超过 " + std::to_string(import_max_nesting) + " 层"));
        }
        if (const auto position = events.error_at()) {
            // The count is of the bytes read, the last of them the one at fault.
            const std::size_t at = *position > 0 ? *position - 1 : 0;
            return std::unexpected(line_reason(file, line_at(text, at), "不是有效的 JSON"));
        }
        return std::unexpected(std::string(file) + ": 不是有效的 JSON");
    }
    if (auto& refusal = events.refusal()) {
        return std::unexpected(std::move(*refusal));
    }
    return events.listed();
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
