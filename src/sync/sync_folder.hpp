#pragma once

#include "base/result.hpp"
#include "models/json_decode.hpp"
#include "sync/sync_file.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillnest {

// The record at the top of a sync folder, written once by the device that started it: the
// synced diary's id and its sync key wrapped under a key derived from the sync password, in the
// style of the master password's record.
struct DiaryFile {
    std::string diary_id;
    std::string salt;
    std::string verifier;
    std::string encrypted_sync_key;
};

std::string encode_diary_file(const DiaryFile& file);
Decoded<DiaryFile> decode_diary_file(std::string_view text);

// A file found in a device folder.
struct FoundFile {
    SyncFileName name;
    std::filesystem::path path;
};

// A photo's file found in a device folder.
struct FoundPhoto {
    std::string id;
    std::filesystem::path path;
};

// `<folder>/quillnest-sync/`: everything this program writes in the folder the person chose.
// A device writes and removes files only in its own device folder, so the file-sync tool never
// sees two machines change one file; every file is written under a temporary name, flushed and
// then renamed, and never written again.
// Whether the folder the person chose already holds a synced diary, which joining it continues.
bool holds_synced_diary(const std::filesystem::path& chosen);

class SyncFolder {
  public:
    explicit SyncFolder(const std::filesystem::path& chosen);

    // Whether the chosen folder is there, a directory and writable.
    [[nodiscard]] Result<void> check_available() const;
    [[nodiscard]] bool started() const;

    // Nothing while the folder holds no diary file.
    [[nodiscard]] Result<std::optional<DiaryFile>> read_diary_file() const;
    // Fails if another device has started the folder meanwhile.
    [[nodiscard]] Result<void> start(const DiaryFile& file) const;

    // The device folders there, by device id.
    [[nodiscard]] std::vector<std::string> devices() const;
    // Where other devices' files arrive, for a watcher: the folder of device folders, where a
    // new device appears, and every device folder but `own`.
    [[nodiscard]] std::vector<std::filesystem::path> arrivals(const std::string& own) const;
    // The files of a device folder this program wrote, in sequence order; temporary files,
    // what file-sync tools leave behind and other names are passed over.
    [[nodiscard]] std::vector<FoundFile> files(const std::string& device) const;
    // The photos' files of a device folder, by id.
    [[nodiscard]] std::vector<FoundPhoto> photos(const std::string& device) const;

    // The whole file, or why it was not read: more than `limit` bytes, not a regular file, gone.
    // Another program may have put anything under a name this one writes.
    [[nodiscard]] Decoded<std::string> read(const std::filesystem::path& file,
                                            std::uint64_t limit) const;
    // The last `count` bytes of the file, or all of it when it is shorter.
    [[nodiscard]] Decoded<std::string> read_last(const std::filesystem::path& file,
                                                 std::size_t count) const;
    [[nodiscard]] Result<void> write(const std::string& device, const SyncFileName& name,
                                     std::string_view bytes) const;
    [[nodiscard]] Result<void> write_photo(const std::string& device, std::string_view photo_id,
                                           std::string_view bytes) const;
    [[nodiscard]] Result<void> remove(const std::filesystem::path& file) const;

    [[nodiscard]] const std::filesystem::path& root() const { return m_root; }

  private:
    [[nodiscard]] std::filesystem::path device_folder(const std::string& device) const;
    [[nodiscard]] Result<void> write_named(const std::string& device, const std::string& name,
                                           std::string_view bytes) const;

    std::filesystem::path m_chosen;
    std::filesystem::path m_root;
};

}  // namespace quillnest
