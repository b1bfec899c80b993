/*
 * Decides which stored photos may go by comparing them with the ids found in the entries' content.
 * A change to an entry takes two steps: `photos_of_entry` reads the old ids inside the
 * transaction, and `settle_photos` compares them with the new text after the commit. Whatever was
 * dropped, or every stored id in a full sweep, then goes through one function that reads all
 * references and deletes under the connection's lock.
 */
#include "media/photo_use.hpp"

#include "media/photo_id.hpp"

#include <algorithm>
#include <iterator>

namespace quillnest {

// The check and the deletion are under the connection's lock, so that no entry comes to refer
// to a photo between them.
Result<void> collect_photos_unless_referenced(Database& db, const DataKey& key, PhotoStore& photos,
                                              std::vector<std::string> candidates) {
    // Spares the lock and a read of the entries when there is nothing to delete.
    if (candidates.empty()) {
        return {};
    }
    std::set<std::string, std::less<>> referenced;
    auto connection = db.lock();
    const auto read = connection.with_entries(
        key, Access::Read, [&](const EntryColumns& columns) -> Result<void> {
            referenced = TRY(referenced_photos(connection, columns));
            return {};
        });
    // Must come before the deletion: after a failed read the set is empty or partial, and photos
    // still in use would look unreferenced.
    TRY(read);
    std::erase_if(candidates, [&](const std::string& id) { return referenced.contains(id); });
    return photos.collect(candidates);
}

Result<std::vector<std::string>> photos_of_entry(Database::Locked& connection,
                                                 const EntryColumns& columns,
                                                 const PhotoStore& photos, std::string_view id) {
    if (!photos.may_hold_photos()) {
        return std::vector<std::string>();
    }
    Statement row = TRY(connection.prepare("SELECT " + columns.text("content") +
                                           " FROM diary_entries WHERE id = ?1"));
    TRY(row.bind_text(1, id));
    // An entry that does not exist has no photos; this is not an error.
    if (!TRY(row.step())) {
        return std::vector<std::string>();
    }
    return photo_references(TRY(row.column_text_view(0)));
}

Result<std::set<std::string, std::less<>>> referenced_photos(Database::Locked& connection,
                                                             const EntryColumns& columns) {
    // A plain diary finds the entries that mention a photo without reading the others whole.
    Statement rows = TRY(connection.prepare(
        "SELECT " + columns.text("content") + " FROM diary_entries" +
        (columns.form() == StoredForm::Plain ? " WHERE instr(content, 'media:') > 0" : "")));
    std::set<std::string, std::less<>> referenced;
    // The ids come from `photo_references`, not from the SQL filter: content that has "media:" but
    // no photo id adds nothing. A photo used by several entries is kept once.
    while (TRY(rows.step())) {
        for (std::string& id : photo_references(TRY(rows.column_text_view(0)))) {
            referenced.insert(std::move(id));
        }
    }
    return referenced;
}

Result<void> settle_photos(Database& db, const DataKey& key, PhotoStore& photos,
                           const std::vector<std::string>& before, std::string_view content) {
    if (!photos.may_hold_photos()) {
        return {};
    }
    const std::vector<std::string> now = photo_references(content);
    // Done after the commit: until then the waiting mark protects a new photo, and from then on
    // the stored entry does.
    photos.referred(now);
    std::vector<std::string> dropped;
    // With {A, B} before and {B, C} now, A alone is a candidate. A deleted entry has empty
    // content, so all of its photos are.
    std::ranges::copy_if(before, std::back_inserter(dropped), [&](const std::string& id) {
        return std::ranges::find(now, id) == now.end();
    });
    if (dropped.empty()) {
        return {};
    }
    return collect_photos_unless_referenced(db, key, photos, std::move(dropped));
}

Result<void> collect_unreferenced_photos(Database& db, const DataKey& key, PhotoStore& photos) {
    if (!photos.may_hold_photos()) {
        return {};
    }
    // The ids are listed before the lock is taken, so a photo added after the listing is not a
    // candidate.
    return collect_photos_unless_referenced(db, key, photos, photos.ids());
}

}  // namespace quillnest
