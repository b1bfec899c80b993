/*
 * Writes the counts and size of a Markdown export as JSON.
 */
#include "models/exported_markdown.hpp"

namespace quillnest {

void to_json(nlohmann::ordered_json& json, const ExportedMarkdown& exported) {
    json = {{"entries", exported.entries}, {"photos", exported.photos}, {"bytes", exported.bytes}};
}

}  // namespace quillnest
