/*
 * Decodes a template to be saved and writes a template as JSON. After the members are read, the
 * name is trimmed and an empty id is turned into no id, so later code has one way to tell a new
 * template.
 */
#include "models/entry_template.hpp"

#include "base/result.hpp"
#include "models/tag_list.hpp"

namespace quillnest {

Decoded<TemplateRequest> decode_template_request(const nlohmann::json& value) {
    const RecordReader reader = TRY(RecordReader::open(value, "EntryTemplate"));
    TemplateRequest request{
        .id = TRY(reader.optional_string("id")),
        .fields = {.id = {},
                   .name = TRY(reader.required_string("name")),
                   .title = TRY(reader.required_string("title")),
                   .content = TRY(reader.required_string("content")),
                   .is_default = TRY(reader.required_bool("is_default"))},
    };
    if (auto missing = reader.missing({"name", "title", "content", "is_default"})) {
        return std::unexpected(std::move(*missing));
    }
    request.fields.name = std::string(trim_white_space(request.fields.name));
    // Tested after trimming, so a name of blanks alone is refused, while " Trip " is kept as
    // "Trip".
    if (request.fields.name.empty()) {
        return std::unexpected(std::string("invalid value: name \"\", expected a name"));
    }
    // From here on, an id that is present is never empty.
    if (request.id && request.id->empty()) {
        request.id.reset();
    }
    return request;
}

void to_json(nlohmann::ordered_json& json, const EntryTemplate& entry_template) {
    json = nlohmann::ordered_json{
        {"id", entry_template.id},
        {"name", entry_template.name},
        {"title", entry_template.title},
        {"content", entry_template.content},
        {"is_default", entry_template.is_default},
    };
}

}  // namespace quillnest
