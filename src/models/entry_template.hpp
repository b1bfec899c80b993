#pragma once

#include "models/json_decode.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace quillnest {

// A named start for a new entry: its title and Markdown content, which may hold the placeholders
// the page fills in ({日期}, {星期}, {时间}). At most one template is the default.
struct EntryTemplate {
    std::string id;
    std::string name;
    std::string title;
    std::string content;
    bool is_default = false;

    friend bool operator==(const EntryTemplate&, const EntryTemplate&) = default;
};

// A template to save: without an id (absent, null or "") it is a new one. The name is trimmed
// and must not be blank.
struct TemplateRequest {
    std::optional<std::string> id;
    EntryTemplate fields;
};

Decoded<TemplateRequest> decode_template_request(const nlohmann::json& value);
void to_json(nlohmann::ordered_json& json, const EntryTemplate& entry_template);

}  // namespace quillnest
