#include "crypto/key_wrap.hpp"
#include "media/photo_use.hpp"
#include "sync/pass.hpp"

#include <exception>
#include <new>

namespace quillnest {

namespace {

Result<SyncConfig> read_config(Database& db) {
    auto connection = db.lock();
    if (!TRY(sync_store::enabled(connection))) {
        return AppError::sync_not_enabled();
    }
    return sync_store::read_config(connection);
}

}  // namespace

Result<SyncCounts> SyncPass::run() {
    auto done = guarded_exchange();
    // Whatever the pass reached, what it found is kept for the status.
    if (!done) {
        m_problems.push_back(done.error().display());
    }
    TRY(finish(done.has_value()));
    TRY(std::move(done));
    // Photos that received changes stopped referring to go once no entry here refers to them.
    TRY(collect_photos_unless_referenced(m_deps.db, m_deps.data_key, m_deps.photos,
                                         std::move(m_dropped_photos)));
    return m_counts;
}

// Files another program put into the folder can make a pass ask for more than there is; what
// throws is a problem of this pass like any other, and the next pass tries again.
Result<void> SyncPass::guarded_exchange() {
    try {
        return exchange();
    } catch (const std::bad_alloc&) {
        return AppError::sync_data_unreadable("内存不足，下次同步时再试");
    } catch (const std::exception& error) {
        return AppError::sync_data_unreadable(std::string("意外错误: ") + error.what());
    }
}

Result<void> SyncPass::exchange() {
    TRY(m_folder.check_available());
    const auto diary = TRY(m_folder.read_diary_file());
    // An unmounted or emptied folder looks like an empty one; it must never read as a diary
    // whose entries were all deleted.
    if (!diary) {
        return AppError::sync_folder_unavailable("找不到同步数据");
    }
    if (diary->diary_id != m_config.diary_id) {
        return AppError::sync_data_unreadable("文件夹中是另一本日记的同步数据");
    }
    TRY(take_new_id_if_copied());
    TRY(load_devices());
    for (const std::string& device : m_folder.devices()) {
        if (device != m_config.device_id) {
            TRY(receive(device));
        }
    }
    // What was learnt of the other devices is stored with the end of the pass.
    m_received = true;
    TRY(m_photos.fetch(m_problems));
    if (m_config.restored && m_problems.empty()) {
        TRY(record_restored());
    }
    return send();
}

// What the pass learnt and sent, stored in one transaction with its outcome.
Result<void> SyncPass::finish(bool completed) {
    auto connection = m_deps.db.lock();
    return connection.transaction(
        [&]() -> Result<void> {
            if (m_received) {
                for (const auto& [id, device] : m_devices) {
                    TRY(sync_store::write_device(connection, device));
                }
            }
            TRY(sync_store::mark_sent(connection, m_sent));
            SyncConfig config = TRY(sync_store::read_config(connection));
            if (completed) {
                config.last_sync_at = rfc3339_utc(m_deps.clock.now());
            }
            config.problems = m_problems;
            return sync_store::write_config(connection, config);
        },
        // Lost to a power cut, this only makes the next pass read files again and send records
        // again, which applying makes harmless.
        Commit::Deferred);
}

Result<void> SyncPass::load_devices() {
    auto connection = m_deps.db.lock();
    for (KnownDevice& device : TRY(sync_store::read_devices(connection))) {
        std::string id = device.device_id;
        m_devices.emplace(std::move(id), std::move(device));
    }
    return {};
}

KnownDevice& SyncPass::known(const std::string& device) {
    auto [place, added] = m_devices.try_emplace(device);
    if (added) {
        place->second.device_id = device;
    }
    return place->second;
}

Result<SyncCounts> sync_pass(const SyncDependencies& deps) {
    SyncConfig config = TRY(read_config(deps.db));
    auto key = unwrap_data_key(deps.data_key, config.wrapped_key);
    if (!key) {
        // The one way a diary holds a key its data key does not open: a restored backup made
        // under another master password.
        return AppError::sync_data_unreadable(
            "同步密钥无法解开（恢复的备份用的是另一个主密码），请停止同步后重新加入");
    }
    SyncPass pass(deps, std::move(config), std::move(*key));
    return pass.run();
}

}  // namespace quillnest
