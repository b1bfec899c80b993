#pragma once

#include "base/result.hpp"
#include "crypto/secret_bytes.hpp"

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace quillnest {

// The photos the backups keep. `backups/media/` holds one hard link to each photo file any backup
// needs, named `<file>@<inode>` after the file in `media/` it was linked from; each backup lists
// the ones it needs in `<backup>.photos`. A photo file is never changed once written (a change of
// form writes a new file), so a file of the same name and inode is the same bytes: a new backup
// links only the files the pool does not have yet, and an unchanged photo is never copied again.
// Where a link cannot be made, the file is copied instead.
class PhotoPool {
  public:
    PhotoPool(std::filesystem::path live, const std::filesystem::path& backups);

    // Keeps the photos now in `media/` for the backup just written at `backup`.
    Result<void> keep_live(const std::filesystem::path& backup);
    // Puts the photos of the backup at `backup` into `media/`, over files of the same name.
    Result<void> restore(const std::filesystem::path& backup) const;
    // Seals the plain photos of a backup whose entries are being sealed under the same data key:
    // the pool takes the live copy where `media/` holds it sealed already, or a sealed copy.
    Result<void> seal(const std::filesystem::path& backup, const DataKey& photo_key);
    // Deletes the list of a backup that is gone.
    static void forget(const std::filesystem::path& backup);
    // Deletes every file of the pool that no backup in `backups` lists.
    void collect(const std::vector<std::filesystem::path>& backups);
    // Deletes the pool.
    Result<void> remove_all();

  private:
    [[nodiscard]] Result<std::vector<std::string>> listed(
        const std::filesystem::path& backup) const;
    Result<void> write_list(const std::filesystem::path& backup,
                            const std::vector<std::string>& names) const;
    // Gives the pool `file` under `name` unless it has it; copies where it cannot link.
    Result<void> take(const std::filesystem::path& file, const std::string& name) const;

    const std::filesystem::path m_live;
    const std::filesystem::path m_pool;
    // Keeping, sealing and collecting one at a time: a collection must not delete what a backup
    // being made is about to list.
    std::mutex m_mutex;
};

}  // namespace quillnest
