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

std::string type_in_words(const Json& value) {
    switch (value.type()) {
        case Json::value_t::boolean:
            return "布尔值";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return "数字";
        case Json::value_t::array:
            return "数组";
        default:
            return "对象";
    }
}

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

Decoded<DiaryEntry> decode_entry(Json& value, std::size_t index, const EntryDefaults& defaults) {
    if (!value.is_object()) {
        return std::unexpected(position(index) + "不是对象");
    }
    DiaryEntry entry;
    for (const Field& field : fields) {
        const auto member = value.find(field.name);
        const bool absent = member == value.end() || member->is_null();
        if (absent && field.presence == Presence::Required) {
            return std::unexpected(position(index) + "缺少字段 " + std::string(field.name));
        }
        if (absent) {
            entry.*field.member = fallback(field, defaults);
        } else if (member->is_string()) {
            // The document's strings are not needed afterwards; moving them halves the peak.
            entry.*field.member = std::move(member->get_ref<std::string&>());
        } else {
            return std::unexpected(position(index) + "的字段 " + std::string(field.name) +
                                   " 应为文本, 实为" + type_in_words(*member));
        }
    }
    return entry;
}

}  // namespace

void to_json(nlohmann::ordered_json& json, const ImportCounts& counts) {
    json = nlohmann::ordered_json{
        {"added", counts.added},
        {"updated", counts.updated},
        {"unchanged", counts.unchanged},
    };
}

Decoded<std::vector<DiaryEntry>> decode_import_document(std::string_view text,
                                                        const EntryDefaults& defaults) {
    Json document;
    try {
        document = Json::parse(text);
    } catch (const Json::exception& error) {
        return std::unexpected("不是有效的 JSON: " + parse_failure_text(error));
    }
    const auto list = document.is_object() ? document.find("diary_entries") : document.end();
    if (!document.is_object() || list == document.end()) {
        return std::unexpected(std::string("缺少 diary_entries"));
    }
    if (!list->is_array()) {
        return std::unexpected(std::string("diary_entries 应为数组"));
    }
    std::vector<DiaryEntry> entries;
    entries.reserve(list->size());
    for (std::size_t index = 0; index < list->size(); ++index) {
        auto entry = decode_entry((*list)[index], index, defaults);
        if (!entry) {
            return std::unexpected(std::move(entry).error());
        }
        entries.push_back(std::move(*entry));
    }
    return entries;
}

}  // namespace quillnest
