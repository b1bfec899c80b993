#include "sync/sync_restore.hpp"

namespace quillnest {

Result<std::optional<CarriedSync>> sync_to_carry(Database::Locked& connection) {
    if (!TRY(sync_store::enabled(connection))) {
        return std::optional<CarriedSync>();
    }
    CarriedSync carried{.config = TRY(sync_store::read_config(connection)),
                        .devices = TRY(sync_store::read_devices(connection)),
                        .known_ids = TRY(sync_store::known_ids(connection))};
    // This device's own files hold what the folder knows of the diary being replaced.
    carried.devices.push_back({.device_id = carried.config.device_id,
                               .device_name = carried.config.device_name,
                               .last_seen_at = "",
                               .applied = 0});
    for (KnownDevice& device : carried.devices) {
        device.applied = 0;
    }
    return std::optional<CarriedSync>(std::move(carried));
}

Result<void> carry_sync(Database::Locked& connection, const CarriedSync& carried) {
    return connection.transaction([&]() -> Result<void> {
        SyncConfig config = carried.config;
        config.device_id = new_device_id();
        config.next_sequence = 1;
        config.last_sync_at.reset();
        config.problems.clear();
        config.restored = true;
        std::vector<KnownDevice> devices = carried.devices;
        if (TRY(sync_store::recording(connection))) {
            // The backup's stamps are exact for the entries it holds, whichever folder it synced
            // through then, or none. It goes on as a new device at once: its old id wrote on
            // after the backup, and a write here under that id could carry a stamp already
            // taken there.
            const SyncConfig restored = TRY(sync_store::read_config(connection));
            config.clock = later_clock(restored.clock, config.clock);
            TRY(sync_store::restart(connection, config,
                                    restored.diary_id == config.diary_id
                                        ? sync_store::Resend::Pending
                                        : sync_store::Resend::All));
            devices.push_back({.device_id = restored.device_id,
                               .device_name = restored.device_name,
                               .last_seen_at = "",
                               .applied = 0});
        } else {
            TRY(sync_store::create(connection, config));
        }
        for (const KnownDevice& device : devices) {
            TRY(sync_store::write_device(connection, device));
        }
        for (const std::string& id : carried.known_ids) {
            TRY(sync_store::write_placeholder(connection, id));
        }
        return {};
    });
}

Result<void> renew_device(Database::Locked& connection) {
    return connection.transaction([&]() -> Result<void> {
        if (!TRY(sync_store::recording(connection))) {
            return {};
        }
        SyncConfig config = TRY(sync_store::read_config(connection));
        std::vector<KnownDevice> devices = TRY(sync_store::read_devices(connection));
        devices.push_back({.device_id = config.device_id,
                           .device_name = config.device_name,
                           .last_seen_at = "",
                           .applied = 0});
        config.device_id = new_device_id();
        config.next_sequence = 1;
        config.last_sync_at.reset();
        config.problems.clear();
        TRY(sync_store::restart(connection, config, sync_store::Resend::Pending));
        for (const KnownDevice& device : devices) {
            TRY(sync_store::write_device(connection, device));
        }
        return {};
    });
}

}  // namespace quillnest
