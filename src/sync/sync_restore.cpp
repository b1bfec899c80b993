#include "sync/sync_restore.hpp"

namespace quillnest {

namespace {

// `config` as a device of its own that has written nothing yet and not synced.
SyncConfig as_new_device(SyncConfig config) {
    config.device_id = new_device_id();
    config.next_sequence = 1;
    config.last_sync_at.reset();
    config.problems.clear();
    return config;
}

// The device `config` was, met again as another whose files are read from the first.
KnownDevice as_unread_device(const SyncConfig& config) {
    return {.device_id = config.device_id,
            .device_name = config.device_name,
            .last_seen_at = "",
            .applied = 0};
}

}  // namespace

Result<std::optional<CarriedSync>> sync_to_carry(Database::Locked& connection) {
    if (!TRY(sync_store::enabled(connection))) {
        return std::optional<CarriedSync>();
    }
    CarriedSync carried{.config = TRY(sync_store::read_config(connection)),
                        .devices = TRY(sync_store::read_devices(connection)),
                        .known_ids = TRY(sync_store::known_ids(connection))};
    // This device's own files hold what the folder knows of the diary being replaced.
    carried.devices.push_back(as_unread_device(carried.config));
    for (KnownDevice& device : carried.devices) {
        device.applied = 0;
    }
    return std::optional<CarriedSync>(std::move(carried));
}

Result<void> carry_sync(Database::Locked& connection, const CarriedSync& carried) {
    return connection.transaction([&]() -> Result<void> {
        SyncConfig config = as_new_device(carried.config);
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
            devices.push_back(as_unread_device(restored));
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
        const SyncConfig restored = TRY(sync_store::read_config(connection));
        std::vector<KnownDevice> devices = TRY(sync_store::read_devices(connection));
        devices.push_back(as_unread_device(restored));
        TRY(sync_store::restart(connection, as_new_device(restored), sync_store::Resend::Pending));
        for (const KnownDevice& device : devices) {
            TRY(sync_store::write_device(connection, device));
        }
        return {};
    });
}

}  // namespace quillnest
