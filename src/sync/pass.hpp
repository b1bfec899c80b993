#pragma once

#include "sync/photo_exchange.hpp"
#include "sync/sync_file.hpp"
#include "sync/sync_folder.hpp"
#include "sync/sync_pass.hpp"
#include "sync/sync_store.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillnest {

class PayloadReader;

// One sync pass, from reading the folder to writing this device's changes into it. Its steps
// live beside it: the device's identity (sync/pass_identity.cpp), what it receives
// (sync/pass_receive.cpp), what it sends (sync/pass_send.cpp), and the compaction of its own
// files (sync/pass_compaction.cpp).
class SyncPass {
  public:
    SyncPass(const SyncDependencies& deps, SyncConfig config, SyncKey key)
        : m_deps(deps),
          m_config(std::move(config)),
          m_key(std::move(key)),
          m_folder(m_config.folder),
          m_photo_deps{.db = deps.db, .data_key = deps.data_key, .photos = deps.photos},
          m_photos(m_photo_deps, m_folder, m_key, m_config.diary_id, m_config.device_id) {}

    Result<SyncCounts> run();

  private:
    enum class Origin { Received, ConflictCopy };
    enum class Lookup { Needed, KnownUnseen };

    // Files another program put into the folder can make a pass ask for more than there is; what
    // throws is a problem of this pass like any other, and the next pass tries again.
    Result<void> guarded_exchange();
    Result<void> exchange();
    // What the pass learnt and sent, stored in one transaction with its outcome.
    Result<void> finish(bool completed);
    Result<void> load_devices();
    KnownDevice& known(const std::string& device);

    // A file in this device's own folder that it did not write means the diary was copied to
    // another machine (a restored backup, a copied data directory) and both go on writing: this
    // copy takes a new id, and reads the old one's files as another device's.
    Result<void> take_new_id_if_copied();

    // Applies another device's files not applied yet. Its progress moves only over files
    // applied one after another; a file that does not open is tried again at the next pass,
    // and the files after it are applied meanwhile, since applying is order-independent.
    Result<void> receive(const std::string& device);

    // Whether the file opened; a file that does not is reported and skipped.
    Result<bool> apply_file(const std::string& device, const FoundFile& file);

    // Applies every record of the file in one transaction as it is read, or, when the file does
    // not read to its last byte, none of them: the answer is then why. A snapshot of a whole
    // diary is never held decoded in memory at once.
    Result<Decoded<std::map<std::string, std::int64_t, std::less<>>>> apply_records(
        PayloadReader& reader, const std::string& device_name);

    Result<void> apply_record(Database::Locked& connection, const EntryColumns& columns,
                              SyncRecord incoming, Origin origin,
                              const std::function<Stamp()>& stamp, Lookup lookup = Lookup::Needed);

    // A restored entry deleted here before its record came: the deletion saw the folder's version
    // only if that is what the entry showed; a version the folder wrote later wins over it.
    // Whether the record now holds the deletion.
    Result<bool> delete_as_restored(Database::Locked& connection, const EntryColumns& columns,
                                    SyncRecord& record, const std::function<Stamp()>& stamp) const;

    static std::vector<std::string> referred_photos(const SyncRecord& record);

    // A record now in the diary may refer to photos not here yet, which are then wanted, and no
    // longer to some that were, which may have to go.
    Result<void> note_photos(Database::Locked& connection, const SyncRecord& merged,
                             const std::vector<std::string>& before);

    // After a restore, once the whole folder has been read without a problem: the restored
    // entries the folder does not hold are sent as new; the folder's version of the rest stands.
    Result<void> record_restored();

    Result<void> send();
    // Seals the payload under the next number of this device's sequence, taking the number for
    // good together with the tag of what is sealed under it: a file written under it and then
    // lost to a crash leaves a gap, never two files under one name. One transaction, because
    // each commit waits for the disk.
    Result<std::pair<SyncFileName, std::string>> seal_next(SyncFileKind kind,
                                                           std::string_view plaintext);

    // Compaction: a snapshot of every record replaces this device's files once they are many or
    // large, or when the device took a new id.
    [[nodiscard]] bool compaction_due(const std::vector<FoundFile>& own) const;
    // Removes this device's files older than the snapshot just written, and the photos no record
    // of it refers to.
    Result<void> compact_after(const std::vector<FoundFile>& own, const SyncFileName& snapshot,
                               const std::vector<SyncRecord>& records);

    const SyncDependencies& m_deps;
    SyncConfig m_config;
    SyncKey m_key;
    SyncFolder m_folder;
    PhotoExchange::Dependencies m_photo_deps;
    PhotoExchange m_photos;
    // Photos that applied records stopped referring to.
    std::vector<std::string> m_dropped_photos;
    std::map<std::string, KnownDevice, std::less<>> m_devices;
    std::vector<std::string> m_problems;
    SyncCounts m_counts;
    // The records of the file this pass wrote.
    std::vector<SyncRecord> m_sent;
    bool m_received = false;
    bool m_snapshot_due = false;
};

}  // namespace quillnest
