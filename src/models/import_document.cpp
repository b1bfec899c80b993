#include "models/import_document.hpp"

#include <array>
#include <optional>

namespace quillnest {

namespace {

using Json = nlohmann::json;

enum class Presence { Required, Optional };

struct Field {
    std::string DiaryEntry::* member;
    std::string_view name;
    Presence presence;
};

// In the order a person reads an entry, so that the first fault reported is the first one seen.
constexpr std::array fields{
    Field{&DiaryEntry::id, "id", Presence::Required},
    Field{&DiaryEntry::title, "title", Presence::Required},
    Field{&DiaryEntry::content, "content", Presence::Required},
    Field{&DiaryEntry::mood, "mood", Presence::Optional},
    Field{&DiaryEntry::weather, "weather", Presence::Optional},
    Field{&DiaryEntry::tags, "tags", Presence::Optional},
    Field{&DiaryEntry::date, "date", Presence::Optional},
    Field{&DiaryEntry::created_at, "created_at", Presence::Required},
    Field{&DiaryEntry::updated_at, "updated_at", Presence::Required},
};

std::string position(std::size_t index) {
    return "第 " + std::to_string(index + 1) + " 条日记";
}

std::string fallback(const Field& field, const EntryDefaults& defaults) {
    if (field.name == "mood") {
        return defaults.mood;
    }
    if (field.name == "weather") {
        return defaults.weather;
    }
    if (field.name == "date") {
        return defaults.date;
    }
    return {};
}

// What the last member of one name in an entry held: duplicate members are read the way a
// parsed object keeps them, the last one wins.
enum class Held { Nothing, Text, Boolean, Number, Array, Object };

std::string_view in_words(Held held) {
    switch (held) {
        case Held::Boolean:
            return "布尔值";
        case Held::Number:
            return "数字";
        case Held::Array:
            return "数组";
        default:
            return "对象";
    }
}

// Reads the document as the parser walks it, without building it first: a whole export is
// tens of megabytes, and a tree of it would take several times that and most of the time to
// build and to free. It reports what the tree would have told: the document must be valid JSON
// to its end before anything else is looked at, and the first faulty entry is the one named.
// Entries before that one have been handed out by then; the verdict says whether they count.
class DocumentReader final : public nlohmann::json_sax<Json> {
  public:
    DocumentReader(const EntryDefaults& defaults, EntrySink& sink)
        : m_defaults(defaults), m_sink(sink) {}

    Decoded<void> result() && {
        if (m_parse_failure) {
            return std::unexpected(std::move(*m_parse_failure));
        }
        if (!m_list_found) {
            return std::unexpected(std::string("缺少 diary_entries"));
        }
        if (!m_list_is_array) {
            return std::unexpected(std::string("diary_entries 应为数组"));
        }
        if (m_fault) {
            return std::unexpected(std::move(*m_fault));
        }
        return {};
    }

    bool null() override { return scalar(Held::Nothing); }
    bool boolean(bool /*value*/) override { return scalar(Held::Boolean); }
    bool number_integer(number_integer_t /*value*/) override { return scalar(Held::Number); }
    bool number_unsigned(number_unsigned_t /*value*/) override { return scalar(Held::Number); }
    bool number_float(number_float_t /*value*/, const string_t& /*text*/) override {
        return scalar(Held::Number);
    }
    bool binary(binary_t& /*value*/) override { return scalar(Held::Object); }

    bool string(string_t& value) override {
        if (m_depth == entry_depth && m_in_entry) {
            if (m_field && !m_fault) {
                m_pending.*fields[*m_field].member = std::move(value);
                m_held[*m_field] = Held::Text;
            }
            return true;
        }
        return scalar(Held::Text);
    }

    bool start_object(std::size_t /*elements*/) override {
        if (m_depth == 0) {
            m_top_is_object = true;
        } else if (m_depth == item_depth && m_in_list) {
            begin_entry();
        } else {
            scalar(Held::Object);
        }
        ++m_depth;
        return true;
    }

    bool key(string_t& name) override {
        if (m_depth == 1 && m_top_is_object) {
            m_list_key = name == "diary_entries";
        } else if (m_depth == entry_depth && m_in_entry) {
            m_field.reset();
            for (std::size_t at = 0; at < fields.size(); ++at) {
                if (fields[at].name == name) {
                    m_field = at;
                    break;
                }
            }
        }
        return true;
    }

    bool end_object() override {
        --m_depth;
        if (m_depth == item_depth && m_in_entry) {
            end_entry();
        }
        return true;
    }

    bool start_array(std::size_t /*elements*/) override {
        if (m_depth == 1) {
            m_in_list = m_list_key;
            take_list_value(true);
        } else {
            scalar(Held::Array);
        }
        ++m_depth;
        return true;
    }

    bool end_array() override {
        --m_depth;
        if (m_depth == 1) {
            m_in_list = false;
        }
        return true;
    }

    bool parse_error(std::size_t /*position*/, const std::string& /*last_token*/,
                     const Json::exception& error) override {
        m_parse_failure = "不是有效的 JSON: " + parse_failure_text(error);
        return false;
    }

  private:
    // The depths at which the list's items and an entry's members are met.
    static constexpr std::size_t item_depth = 2;
    static constexpr std::size_t entry_depth = 3;

    // A value that does not open an entry or the list: where it stands decides what it is.
    bool scalar(Held held) {
        if (m_depth == 1) {
            take_list_value(false);
        } else if (m_depth == item_depth && m_in_list) {
            item_not_object();
        } else if (m_depth == entry_depth && m_in_entry) {
            hold(held);
        }
        return true;
    }

    // The value of a member of the document itself: a later "diary_entries" replaces an
    // earlier one, as it would in a parsed object.
    void take_list_value(bool is_array) {
        if (!m_list_key) {
            return;
        }
        m_list_key = false;
        m_list_found = true;
        m_list_is_array = is_array;
        if (m_given) {
            m_sink.restart();
            m_given = false;
        }
        m_fault.reset();
        m_index = 0;
    }

    void hold(Held held) {
        if (m_field) {
            m_held[*m_field] = held;
        }
    }

    void item_not_object() {
        if (!m_fault) {
            m_fault = position(m_index) + "不是对象";
        }
        ++m_index;
    }

    void begin_entry() {
        m_in_entry = true;
        m_field.reset();
        m_held.fill(Held::Nothing);
        m_pending = DiaryEntry{};
    }

    // Fields are checked in the order a person reads an entry, whatever the document's order.
    void end_entry() {
        m_in_entry = false;
        const std::size_t index = m_index++;
        if (m_fault) {
            return;
        }
        for (std::size_t at = 0; at < fields.size(); ++at) {
            const Field& field = fields[at];
            switch (m_held[at]) {
                case Held::Text:
                    break;
                case Held::Nothing:
                    if (field.presence == Presence::Required) {
                        m_fault = position(index) + "缺少字段 " + std::string(field.name);
                        return;
                    }
                    m_pending.*field.member = fallback(field, m_defaults);
                    break;
                default:
                    m_fault = position(index) + "的字段 " + std::string(field.name) +
                              " 应为文本, 实为" + std::string(in_words(m_held[at]));
                    return;
            }
        }
        m_sink.entry(std::move(m_pending));
        m_given = true;
    }

    const EntryDefaults& m_defaults;
    std::size_t m_depth = 0;
    bool m_top_is_object = false;
    bool m_list_key = false;
    bool m_list_found = false;
    bool m_list_is_array = false;
    bool m_in_list = false;
    bool m_in_entry = false;
    std::size_t m_index = 0;
    std::optional<std::size_t> m_field;
    std::array<Held, fields.size()> m_held{};
    DiaryEntry m_pending;
    EntrySink& m_sink;
    bool m_given = false;
    std::optional<std::string> m_fault;
    std::optional<std::string> m_parse_failure;
};

}  // namespace

void to_json(nlohmann::ordered_json& json, const ImportCounts& counts) {
    json = nlohmann::ordered_json{
        {"added", counts.added},
        {"updated", counts.updated},
        {"unchanged", counts.unchanged},
    };
}

Decoded<void> read_import_document(std::string_view text, const EntryDefaults& defaults,
                                   EntrySink& sink) {
    DocumentReader reader(defaults, sink);
    // The reader has kept the parser's reason when this answers false.
    (void)Json::sax_parse(text, &reader);
    return std::move(reader).result();
}

}  // namespace quillnest
