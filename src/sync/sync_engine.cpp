#include "sync/sync_engine.hpp"

#include "base/random.hpp"
#include "crypto/key_wrap.hpp"
#include "sync/diary_key.hpp"
#include "sync/local_changes.hpp"
#include "sync/sync_folder.hpp"
#include "sync/sync_store.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>

namespace quillnest {

namespace fs = std::filesystem;

Result<void> start_sync(const SyncDependencies& deps, const fs::path& folder,
                        const SecretBytes& password, const Argon2Cost& cost) {
    const fs::path chosen = fs::absolute(folder).lexically_normal();
    const SyncFolder sync_folder(chosen);
    TRY(sync_folder.check_available());
    const auto existing = TRY(sync_folder.read_diary_file());
    SyncKey key;
    DiaryFile diary;
    if (existing) {
        diary = *existing;
        key = TRY(open_diary_file(diary, password));
    } else {
        fill_random(key.bytes());
        diary = TRY(new_diary_file(password, key, cost));
    }
    SyncConfig config{.folder = chosen.string(),
                      .diary_id = diary.diary_id,
                      .device_id = new_device_id(),
                      .device_name = host_device_name(),
                      .wrapped_key = TRY(wrap_data_key(deps.data_key, key)),
                      .clock = {},
                      .next_sequence = 1,
                      .last_sync_at = std::nullopt,
                      .problems = {}};
    if (!existing) {
        TRY(sync_folder.start(diary));
    }
    {
        auto connection = deps.db.lock();
        const WallTime now = deps.clock.now();
        auto done = connection.with_entries(
            deps.data_key, Access::Write, [&](const EntryColumns& columns) -> Result<void> {
                if (!TRY(sync_store::recording(connection))) {
                    TRY(sync_store::create(connection, config));
                    return record_unrecorded_entries(connection, columns, now);
                }
                const SyncConfig kept = TRY(sync_store::read_config(connection));
                if (kept.folder == config.folder && kept.diary_id == config.diary_id) {
                    // Chosen again while syncing through it, as after a first pass that failed:
                    // the same device goes on.
                    return {};
                }
                // What the diary recorded until now, and while it did not sync, stays: joining
                // again meets the folder with each entry as this device last knew it.
                config.clock = later_clock(kept.clock, config.clock);
                TRY(sync_store::restart(connection, config,
                                        kept.diary_id == config.diary_id
                                            ? sync_store::Resend::Pending
                                            : sync_store::Resend::All));
                return record_unrecorded_entries(connection, columns, now);
            });
        TRY(done);
    }
    // The diary syncs from here on: a first pass that fails leaves its problem in the status, and
    // the next pass tries again.
    static_cast<void>(sync_pass(deps));
    return {};
}

Result<void> stop_sync(Database& db) {
    auto connection = db.lock();
    return connection.transaction([&]() -> Result<void> {
        if (!TRY(sync_store::enabled(connection))) {
            return {};
        }
        return sync_store::stop(connection);
    });
}

Result<SyncStatus> sync_status(Database& db) {
    SyncStatus status{.enabled = false,
                      .folder = std::nullopt,
                      .device_id = "",
                      .device_name = host_device_name(),
                      .last_sync_at = std::nullopt,
                      .pending_changes = 0,
                      .devices = {},
                      .problems = {}};
    auto connection = db.lock();
    if (!TRY(sync_store::enabled(connection))) {
        return status;
    }
    SyncConfig config = TRY(sync_store::read_config(connection));
    status.enabled = true;
    status.folder = config.folder;
    status.device_id = config.device_id;
    status.device_name = config.device_name;
    status.last_sync_at = config.last_sync_at;
    status.pending_changes = TRY(sync_store::pending_count(connection));
    for (const KnownDevice& device : TRY(sync_store::read_devices(connection))) {
        if (!device.last_seen_at.empty()) {
            status.devices.push_back({.device_id = device.device_id,
                                      .device_name = device.device_name,
                                      .last_seen_at = device.last_seen_at});
        }
    }
    // What the last pass found: the status never waits for the folder, which may sit on a mount
    // that hangs.
    status.problems = std::move(config.problems);
    return status;
}

Result<void> rewrap_sync_key(Database::Locked& connection, const DataKey& old_key,
                             const DataKey& new_key) {
    if (!TRY(sync_store::enabled(connection))) {
        return {};
    }
    SyncConfig config = TRY(sync_store::read_config(connection));
    auto key = unwrap_data_key(old_key, config.wrapped_key);
    if (!key) {
        // A restored backup's key, wrapped under another master password's data key: nothing here
        // opens it before or after, and syncing asks to join again either way.
        return {};
    }
    config.wrapped_key = TRY(wrap_data_key(new_key, *key));
    return sync_store::write_config(connection, config);
}

std::string host_device_name() {
    std::array<char, HOST_NAME_MAX + 1> name{};
    if (::gethostname(name.data(), name.size() - 1) != 0 || name.front() == '\0') {
        return "Inkmoss";
    }
    return name.data();
}

}  // namespace quillnest
