/*
 * Writes a backup's details as a JSON object; an unknown entry count becomes null, which stays
 * distinct from a count of 0.
 */
#include "models/backup_info.hpp"

namespace quillnest {

void to_json(nlohmann::ordered_json& json, const BackupInfo& backup) {
    json = nlohmann::ordered_json{
        {"name", backup.name},
        {"created_at", backup.created_at},
        {"size_bytes", backup.size_bytes},
        {"entries", backup.entries ? nlohmann::ordered_json(*backup.entries) : nullptr},
        {"kind", backup.kind},
    };
}

}  // namespace quillnest
