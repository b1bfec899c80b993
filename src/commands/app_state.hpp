#pragma once

#include "backup/backup_folder.hpp"
#include "backup/daily_backup.hpp"
#include "base/clock.hpp"
#include "commands/data_key_slot.hpp"
#include "crypto/argon2_hash.hpp"
#include "db/database.hpp"
#include "media/decoder_program.hpp"
#include "media/photo_decoder.hpp"
#include "media/photo_store.hpp"
#include "sync/sync_limits.hpp"

#include <memory>

namespace quillnest {

// The folder of backups beside the database file.
inline constexpr const char* backup_directory_name = "backups";

// The state every command borrows: the one database connection, the data-key slot, and the
// backups and photos beside the database. It is created once at start-up and lives until the
// process ends; ending it waits for an automatic backup still being written.
struct AppState {
    explicit AppState(Database database,
                      std::shared_ptr<const Clock> time_source = std::make_shared<SystemClock>(),
                      Argon2Cost cost = production_argon2_cost)
        : db(std::move(database)),
          clock(std::move(time_source)),
          argon2_cost(cost),
          backups(db.path(), db.path().parent_path() / backup_directory_name),
          photos(db.path().parent_path() / photo_directory_name) {}

    Database db;
    DataKeySlot data_key;
    // Where commands read the time; only tests put another clock here.
    const std::shared_ptr<const Clock> clock;
    // The cost of the Argon2 computations the vault starts; only tests choose a cheaper one.
    const Argon2Cost argon2_cost;
    BackupFolder backups;
    DailyBackup daily_backup{backups};
    // When the sync compacts its folder; only tests choose an earlier point.
    SyncLimits sync_limits;
    PhotoStore photos;
    // Only tests run another decoder, or give it less time.
    PhotoDecoder photo_decoder{installed_decoder_program()};
};

}  // namespace quillnest
