/*
 * Keeps one shared pool of photo files for many backups and a text list per backup that says which
 * it needs. Keeping and sealing follow the same order: files go into the pool, the pool folder is
 * synced, and the list is written last, so a list does not name a photo that has yet to arrive.
 * Restoring reads the list back and links each photo into the live folder. Deletion runs from the
 * lists too: once a backup is gone, a collection over the remaining ones drops what none of them
 * names. Keeping, sealing, collecting and removing the pool share one mutex.
 */
#include "backup/photo_pool.hpp"

#include "base/private_files.hpp"
#include "base/random_id.hpp"
#include "db/snapshot.hpp"
#include "media/photo_id.hpp"
#include "media/photo_seal.hpp"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <system_error>
#include <unordered_set>

namespace quillnest {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view list_suffix = ".photos";

// Lets a unique_ptr close the directory on every return path. The pointer skips its deleter when
// opendir gave null.
struct DirectoryClose {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

struct LiveFile {
    std::string name;
    ino_t inode;
};

// The photo files of a folder with their inodes, as the folder's own listing gives them.
std::vector<LiveFile> photo_files(const fs::path& folder) {
    // A folder that does not exist gives an empty list, so a diary without photos needs no special
    // case in the callers.
    std::vector<LiveFile> files;
    const std::unique_ptr<DIR, DirectoryClose> directory(::opendir(folder.c_str()));
    if (!directory) {
        return files;
    }
    while (const dirent* entry = ::readdir(directory.get())) {
        const std::string_view name = static_cast<const char*>(entry->d_name);
        if (is_photo_file_name(name)) {
            // The inode comes with the directory entry, which saves a stat call for each photo.
            files.push_back({.name = std::string(name), .inode = entry->d_ino});
        }
    }
    return files;
}

// Every name in a folder but "." and "..", read straight from its listing: a pool holds thousands.
std::unordered_set<std::string> names_in(const fs::path& folder) {
    std::unordered_set<std::string> names;
    const std::unique_ptr<DIR, DirectoryClose> directory(::opendir(folder.c_str()));
    if (!directory) {
        return names;
    }
    while (const dirent* entry = ::readdir(directory.get())) {
        const std::string_view name = static_cast<const char*>(entry->d_name);
        if (name != "." && name != "..") {
            names.emplace(name);
        }
    }
    return names;
}

// Appends to the whole file name instead of replacing its extension: a backup "x.db" has the list
// "x.db.photos".
fs::path list_of(const fs::path& backup) {
    return {backup.string() + std::string(list_suffix)};
}

// The file in `media/` a pool name was taken from.
std::string live_name(std::string_view pool_name) {
    // Cuts at the first '@', so "f@42" gives "f". A name without '@' comes back whole, since find
    // then answers npos.
    return std::string(pool_name.substr(0, pool_name.find('@')));
}

// Links `from` as the new name `to`, or copies it where no link can be made (another file system);
// a name already there counts as done. The link's error number when neither is done.
int link_or_copy(const fs::path& from, const fs::path& to) {
    // After a link both names share one inode, so writing into either file in place would change
    // the other as well. New bytes therefore have to arrive as a new file.
    if (::link(from.c_str(), to.c_str()) == 0 || errno == EEXIST) {
        return 0;
    }
    // Saved at once, because the file calls of the copy below may overwrite errno.
    const int error_number = errno;
    const auto bytes = read_file(from);
    return bytes && write_private_file(to, *bytes) ? 0 : error_number;
}

// Links `from` under the name `to`, replacing a file of that name: through a temporary name, so
// that the name never stands for nothing.
Result<void> link_over(const fs::path& from, const fs::path& to) {
    const fs::path temporary = temporary_for(to);
    ::unlink(temporary.c_str());
    // The temporary name must be free by now: link_or_copy counts an existing name as done, so a
    // leftover file would be renamed into place with its old bytes.
    if (const int error_number = link_or_copy(from, temporary); error_number != 0) {
        return AppError::photo_unsaved("无法恢复 " + to.filename().string(), error_number);
    }
    if (::rename(temporary.c_str(), to.c_str()) != 0) {
        // The clean-up below may change errno, so the cause of the failed rename is kept first.
        const int error_number = errno;
        ::unlink(temporary.c_str());
        return AppError::photo_unsaved("无法恢复 " + to.filename().string(), error_number);
    }
    return {};
}

}  // namespace

// Only the paths are set here; the pool folder is created by keep_live when there is a first photo
// to keep.
PhotoPool::PhotoPool(fs::path live, const fs::path& backups)
    : m_live(std::move(live)), m_pool(backups / "media") {}

// Does not sync the pool folder. The callers take many files and sync once after the last.
Result<void> PhotoPool::take(const fs::path& file, const std::string& name) const {
    if (const int error_number = link_or_copy(file, m_pool / name); error_number != 0) {
        return AppError::photo_unsaved("无法备份 " + file.filename().string(), error_number);
    }
    return {};
}

Result<void> PhotoPool::keep_live(const fs::path& backup) {
    const std::scoped_lock lock(m_mutex);
    const std::vector<LiveFile> files = photo_files(m_live);
    // Without photos no list is written, and listed reads a missing list as an empty one.
    if (files.empty()) {
        return {};
    }
    if (const auto made = make_private_folder(m_pool); !made) {
        return AppError::photo_unsaved("无法创建 " + m_pool.string(), made.error().error_number);
    }
    // Read once so that photos already pooled cost a set lookup instead of a link call each. A
    // name missing from this set does no harm, as link_or_copy accepts one that exists.
    const auto pooled = names_in(m_pool);
    std::vector<std::string> names;
    names.reserve(files.size());
    bool linked = false;
    for (const LiveFile& file : files) {
        // A file "f" with inode 42 becomes "f@42". While the pool holds a link to that inode, its
        // number cannot pass to another file, so a rewritten "f" gets a different name.
        std::string name = file.name + "@" + std::to_string(file.inode);
        if (!pooled.contains(name)) {
            // A failure here ends the call before a list exists; the photos taken so far are then
            // named by no list of this backup, and a later collection can delete them.
            TRY(take(m_live / file.name, name));
            linked = true;
        }
        names.push_back(std::move(name));
    }
    // With nothing new in the pool there is no new directory entry to sync.
    if (linked) {
        TRY(sync_path(m_pool));
    }
    return write_list(backup, names);
}

Result<void> PhotoPool::write_list(const fs::path& backup,
                                   const std::vector<std::string>& names) const {
    std::string text;
    for (const std::string& name : names) {
        text += name;
        text += '\n';
    }
    const fs::path list = list_of(backup);
    // Replaces a list that is already there, as happens when seal changes the names of an existing
    // backup.
    if (const auto written = replace_file(list, text); !written) {
        return AppError::photo_unsaved("无法写入 " + list.filename().string(),
                                       written.error().error_number);
    }
    return sync_path(list.parent_path());
}

Result<std::vector<std::string>> PhotoPool::listed(const fs::path& backup) const {
    auto text = read_file(list_of(backup));
    if (!text) {
        if (text.error().error_number == ENOENT) {
            return std::vector<std::string>();
        }
        return AppError::photo_unsaved("无法读取 " + list_of(backup).filename().string(),
                                       text.error().error_number);
    }
    std::vector<std::string> names;
    std::string_view rest = *text;
    while (!rest.empty()) {
        // For "a@1\nb@2\n" the first end is 3, the line is "a@1" and four characters are dropped,
        // leaving "b@2\n". A last line without a newline gives npos and is taken whole.
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        // Only names this program writes: a photo file's name and a tag after '@'.
        if (is_photo_file_name(live_name(line)) && line.find('/') == std::string_view::npos) {
            // A line with a slash is dropped, because the callers join the name to the pool's path
            // and a slash would lead out of that folder.
            names.emplace_back(line);
        }
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return names;
}

// Photos in the live folder that the backup does not list stay as they are.
Result<void> PhotoPool::restore(const fs::path& backup) const {
    const std::vector<std::string> names = TRY(listed(backup));
    if (names.empty()) {
        return {};
    }
    if (const auto made = make_private_folder(m_live); !made) {
        return AppError::photo_unsaved("无法创建 " + m_live.string(), made.error().error_number);
    }
    for (const std::string& name : names) {
        const fs::path kept = m_pool / name;
        std::error_code error;
        if (fs::exists(kept, error)) {
            TRY(link_over(kept, m_live / live_name(name)));
        }
    }
    return sync_path(m_live);
}

// Adds sealed files and points this backup's list at them. The plain pool files are left, since
// another backup may list them; a collection deletes them once none does.
Result<void> PhotoPool::seal(const fs::path& backup, const DataKey& photo_key) {
    const std::scoped_lock lock(m_mutex);
    std::vector<std::string> names = TRY(listed(backup));
    const std::vector<LiveFile> live = photo_files(m_live);
    bool changed = false;
    for (std::string& name : names) {
        // Only the marker's length is read, which is enough to tell the forms apart without
        // loading the photo.
        const auto head = read_file_head(m_pool / name, sealed_photo_marker.size());
        if (!head || is_sealed_photo(*head)) {
            continue;
        }
        const std::string file = live_name(name);
        const auto same = std::ranges::find(live, file, &LiveFile::name);
        const auto live_head = read_file_head(m_live / file, sealed_photo_marker.size());
        if (same != live.end() && live_head && is_sealed_photo(*live_head)) {
            // Linking the sealed live file saves a second sealed copy: if "f" is now inode 57, the
            // entry "f@42" becomes "f@57".
            name = file + "@" + std::to_string(same->inode);
            TRY(take(m_live / file, name));
        } else {
            const auto plain = read_file(m_pool / name);
            if (!plain) {
                continue;
            }
            const auto stored = parse_stored_photo_name(file);
            if (!stored) {
                continue;
            }
            const std::string sealed =
                TRY(seal_photo(*plain, stored->id, stored->variant, photo_key));
            // An inode tag is all digits, so the leading "s" keeps this random tag from matching
            // one that keep_live makes.
            name = file + "@s" + random_hex(8);
            if (const auto written = write_private_file(m_pool / name, sealed); !written) {
                return AppError::photo_unsaved("无法写入 " + name, written.error().error_number);
            }
        }
        changed = true;
    }
    if (!changed) {
        return {};
    }
    // The list still names the old files until the new ones are synced, so an early failure leaves
    // it usable.
    TRY(sync_path(m_pool));
    return write_list(backup, names);
}

void PhotoPool::forget(const fs::path& backup) {
    ::unlink(list_of(backup).c_str());
}

// The caller must pass every backup that remains: photos listed only by one left out are deleted.
void PhotoPool::collect(const std::vector<fs::path>& backups) {
    const std::scoped_lock lock(m_mutex);
    std::unordered_set<std::string> needed;
    for (const fs::path& backup : backups) {
        const auto names = listed(backup);
        if (!names) {
            // A list that cannot be read might name anything: nothing is collected.
            return;
        }
        needed.insert(names->begin(), names->end());
    }
    // The names are gathered in full before the first unlink, so the folder is not changed while
    // it is being listed. Unlinking takes away the pool's name only; a photo still linked in the
    // live folder keeps its bytes.
    for (const std::string& name : names_in(m_pool)) {
        if (!needed.contains(name)) {
            ::unlink((m_pool / name).c_str());
        }
    }
}

Result<void> PhotoPool::remove_all() {
    const std::scoped_lock lock(m_mutex);
    std::error_code error;
    // A pool that does not exist is no error here, so removing it twice succeeds.
    fs::remove_all(m_pool, error);
    if (error) {
        return AppError::photo_unsaved("无法删除 " + m_pool.string(), error.value());
    }
    return {};
}

}  // namespace quillnest
