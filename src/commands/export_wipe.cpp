#include "commands/export_wipe.hpp"

#include "commands/lock_gate.hpp"
#include "db/habit_store.hpp"
#include "db/template_rows.hpp"
#include "media/photo_key.hpp"
#include "models/json_text.hpp"
#include "sync/sync_store.hpp"

namespace quillnest {

Result<PieceText> export_data(AppState& state) {
    const HeldKey key = TRY(require_unlocked(state));
    ExportWriter document;
    TRY(state.db.get_entries(key, [&](const DiaryEntryView& entry) { document.add(entry); }));
    return std::move(document).finish();
}

Result<void> wipe_all_data(AppState& state) {
    TRY(require_unlocked(state));
    // The person asked for everything to go, the copies too. They go first: a failure then
    // leaves the diary itself as it was.
    state.daily_backup.wait();
    TRY(state.backups.remove_all());
    // All or none: a wipe that fails halfway must not leave entries gone and the password still
    // set. A diary that sealed its entries starts again plain, like its settings. Syncing stops
    // here; the folder and the other devices are left as they are.
    {
        auto connection = state.db.lock();
        auto wiped = connection.transaction([&]() -> Result<void> {
            TRY(
                connection.execute_batch("DELETE FROM diary_entries; DELETE FROM master_key; "
                                         "DELETE FROM settings; DROP TABLE IF EXISTS encryption;"));
            TRY(connection.execute_batch(drop_photo_key_sql));
            TRY(connection.execute_batch(drop_habits_sql));
            TRY(connection.execute_batch(drop_templates_sql));
            return sync_store::drop(connection);
        });
        TRY(wiped);
    }
    // The photos go once nothing refers to them; a failure here is answered, and wiping again
    // deletes the rest.
    auto photos_removed = state.photos.remove_all();
    state.data_key.empty();
    return photos_removed;
}

}  // namespace quillnest
