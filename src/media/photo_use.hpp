#pragma once

#include "base/result.hpp"
#include "db/database.hpp"
#include "media/photo_store.hpp"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quillnest {

// The photos the stored content of the entry `id` refers to; nothing when no photo is stored.
// For the transaction that changes the entry, before it does.
Result<std::vector<std::string>> photos_of_entry(Database::Locked& connection,
                                                 const EntryColumns& columns,
                                                 const PhotoStore& photos, std::string_view id);

// Every photo any entry refers to.
Result<std::set<std::string, std::less<>>> referenced_photos(Database::Locked& connection,
                                                             const EntryColumns& columns);

// After an entry's change is committed: the photos it referred to before and no longer does
// (`content` is its new text, empty when it was deleted) are deleted when no other entry refers
// to them, and those it refers to now no longer wait to be referred to.
Result<void> settle_photos(Database& db, const DataKey& key, PhotoStore& photos,
                           const std::vector<std::string>& before, std::string_view content);

// Deletes the photos among `candidates` that no entry refers to and that this process did not
// just add.
Result<void> collect_photos_unless_referenced(Database& db, const DataKey& key, PhotoStore& photos,
                                              std::vector<std::string> candidates);

// Deletes every stored photo that no entry refers to and that this process did not just add.
Result<void> collect_unreferenced_photos(Database& db, const DataKey& key, PhotoStore& photos);

}  // namespace quillnest
