#include "import/journal_json.hpp"

#include "base/batch_queue.hpp"
#include "base/result.hpp"
#include "import/import_limits.hpp"
#include "import/journal_entries.hpp"

#include <algorithm>
#include <cctype>
#include <exception>
#include <new>
#include <optional>
#include <thread>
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

// The elements on their way from the parser's thread to the taker's: a few at a time, so that
// handing over costs next to nothing, and at most a few batches ahead, so that memory holds little
// more than a batch however long the list. Once the taker has its reason, the queue is abandoned
// and the parser builds no more elements and only reads on.
using ElementBatch = std::vector<Json>;
using ElementQueue = BatchQueue<ElementBatch>;
constexpr std::size_t elements_a_batch = 32;
constexpr std::size_t element_batches_ahead = 4;

// The parser's events, turned into one value per element of the top-level `entries` list and
// nothing for the rest of the document: only the open arrays and objects are counted there.
class EntryEvents {
  public:
    EntryEvents(ElementQueue& queue, std::string_view file) : m_queue(queue), m_file(file) {}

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

    // Hands over what is left of the last batch.
    void flush() {
        if (!m_batch.empty()) {
            m_queue.push(std::move(m_batch));
            m_batch.clear();
        }
    }

    [[nodiscard]] bool too_deep() const { return m_too_deep; }
    [[nodiscard]] std::optional<std::size_t> error_at() const { return m_error_at; }
    [[nodiscard]] bool listed() const { return m_listed; }
    std::optional<std::string>& refusal() { return m_refusal; }

  private:
    // Whether the value that starts now is part of an element of the list.
    [[nodiscard]] bool building() const { return m_in_entries && m_depth >= 2 && !m_skipping; }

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
                m_skipping = true;
            }
            m_listed = kind == Json::value_t::array;
            m_in_entries = m_listed;
        }
    }

    // Puts a value of an element where the events say it goes; the element handed over once
    // whole.
    bool placed(Json&& value) {
        Json& at = put(std::move(value));
        if (at.is_structured()) {
            m_open.push_back(&at);
        } else if (m_open.empty()) {
            deliver();
        }
        return true;
    }

    // The value in its place: the element itself, the next item of the open array, or the
    // member of the open object whose key came last.
    Json& put(Json&& value) {
        if (m_open.empty()) {
            m_element = std::move(value);
            return m_element;
        }
        if (Json& parent = *m_open.back(); parent.is_array()) {
            auto& items = parent.get_ref<Json::array_t&>();
            items.push_back(std::move(value));
            return items.back();
        }
        *m_slot = std::move(value);
        return *m_slot;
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
            if (m_open.empty()) {
                deliver();
            }
            return true;
        }
        if (m_depth == 1) {
            m_in_entries = false;
        }
        return true;
    }

    // Only between elements does the building stop, so no element is handed over in part.
    void deliver() {
        m_batch.push_back(std::move(m_element));
        m_element = nullptr;
        if (m_batch.size() >= elements_a_batch) {
            flush();
            m_batch.reserve(elements_a_batch);
        }
        m_skipping = m_skipping || m_queue.abandoned();
    }

    ElementQueue& m_queue;
    std::string_view m_file;
    int m_depth = 0;
    bool m_top_object = false;
    bool m_entries_next = false;
    bool m_in_entries = false;
    bool m_listed = false;
    bool m_skipping = false;
    std::size_t m_entries_members = 0;
    Json m_element;
    std::vector<Json*> m_open;
    Json* m_slot = nullptr;
    ElementBatch m_batch;
    bool m_too_deep = false;
    std::optional<std::size_t> m_error_at;
    std::optional<std::string> m_refusal;
};

}  // namespace

Decoded<bool> read_json_entries(std::string_view text, std::string_view file,
                                const JsonEntryTaker& take) {
    ElementQueue queue(element_batches_ahead);
    EntryEvents events(queue, file);
    bool read = false;
    std::exception_ptr parser_failed;
    std::optional<std::string> refused;
    std::exception_ptr thrown;
    {
        // The parser reads on while the taker turns the elements before into entries; the
        // taker stays on the calling thread, so that it needs to share nothing.
        const std::jthread parser([&] {
            try {
                read = Json::sax_parse(text, &events);
                events.flush();
            } catch (...) {
                parser_failed = std::current_exception();
            }
            queue.close();
        });
        std::size_t index = 0;
        // Taken until the parser closes the queue; after a reason the queue is abandoned, so that
        // the parser never waits for room again.
        std::optional<ElementBatch> batch;
        while ((batch = queue.pop(batch))) {
            for (const Json& element : *batch) {
                if (!refused && !thrown) {
                    try {
                        if (auto taken = take(element, index); !taken) {
                            refused = std::move(taken).error();
                            queue.abandon();
                        }
                    } catch (...) {
                        thrown = std::current_exception();
                        queue.abandon();
                    }
                }
                ++index;
            }
        }
    }
    if (thrown) {
        std::rethrow_exception(thrown);
    }
    if (parser_failed) {
        try {
            std::rethrow_exception(parser_failed);
        } catch (const std::bad_alloc&) {
            return std::unexpected(std::string(file) + ": 内存不足，无法读取");
        }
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
    if (refused) {
        return std::unexpected(std::move(*refused));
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
