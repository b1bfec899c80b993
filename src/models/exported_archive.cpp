/*
 * Writes the photo count and byte size as one ordered JSON object.
 */
#include "models/exported_archive.hpp"

namespace quillnest {

void to_json(nlohmann::ordered_json& json, const ExportedArchive& archive) {
    json = {{"photos", archive.photos}, {"bytes", archive.bytes}};
}

}  // namespace quillnest
