/*
 * Keeps each photo as two files in one folder and changes them between plain and sealed form. A
 * photo comes in through put_copies, which lists its id in m_waiting, seals the copies if a key is
 * given and writes them; get reads one back, opens it if sealed and checks that it is an image.
 * collect passes over ids in m_waiting until referred takes them off, so referred belongs after
 * the entry naming the photo is saved. A mutex guards m_waiting, which lives in memory only;
 * m_may_hold is an atomic flag that put_copies raises and only recount can lower.
 */
#include "media/photo_store.hpp"

#include "base/private_files.hpp"
#include "db/snapshot.hpp"
#include "media/photo_id.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <system_error>

namespace quillnest {

namespace fs = std::filesystem;

namespace {

// The display copy comes first, so a removal cut short between the two files already makes holds()
// answer false.
constexpr std::array variants{PhotoVariant::Display, PhotoVariant::Thumbnail};

}  // namespace

// A folder that is missing or cannot be opened yields the end iterator and so counts as empty. Any
// item counts, whether or not it is a photo.
bool PhotoStore::folder_holds_files(const fs::path& folder) {
    std::error_code error;
    return fs::directory_iterator(folder, error) != fs::directory_iterator();
}

// The folder is looked at through m_folder, since the parameter has been moved from by then; this
// needs m_folder declared before m_may_hold.
PhotoStore::PhotoStore(fs::path folder)
    : m_folder(std::move(folder)), m_may_hold(folder_holds_files(m_folder)) {}

fs::path PhotoStore::file(std::string_view id, PhotoVariant variant) const {
    return m_folder / stored_photo_name(id, variant);
}

Result<void> PhotoStore::write(std::string_view id, PhotoVariant variant,
                               const std::string& bytes) {
    const fs::path target = file(id, variant);
    const auto written = replace_file(target, bytes);
    if (!written) {
        return AppError::photo_unsaved("无法写入 " + target.filename().string(),
                                       written.error().error_number);
    }
    return {};
}

Result<void> PhotoStore::put(const std::string& id, const DecodedPhoto& photo, const DataKey* key) {
    return put_copies(id, photo.display.bytes, photo.thumbnail.bytes, key);
}

Result<void> PhotoStore::put_copies(const std::string& id, std::string_view display,
                                    std::string_view thumbnail, const DataKey* key) {
    if (const auto made = make_private_folder(m_folder); !made) {
        return AppError::photo_unsaved("无法创建 " + m_folder.string(), made.error().error_number);
    }
    {
        // The id is listed before any file exists, so a collect running at the same time cannot
        // delete a photo that is still being written.
        const std::scoped_lock lock(m_waiting_mutex);
        m_waiting.insert(id);
    }
    m_may_hold = true;
    const auto stored = [&](std::string_view image, PhotoVariant variant) -> Result<std::string> {
        if (key != nullptr) {
            return seal_photo(image, id, variant, *key);
        }
        return std::string(image);
    };
    // The thumbnail goes first: a photo whose display copy is there is whole.
    auto written = [&]() -> Result<void> {
        // TRY leaves only this lambda, so a failed seal or write still reaches the cleanup below.
        const std::string small = TRY(stored(thumbnail, PhotoVariant::Thumbnail));
        TRY(write(id, PhotoVariant::Thumbnail, small));
        const std::string large = TRY(stored(display, PhotoVariant::Display));
        return write(id, PhotoVariant::Display, large);
    }();
    if (!written) {
        // The result is dropped so that the caller gets the error that stopped the writing. remove
        // accepts files that were never written.
        static_cast<void>(remove(id));
        return written;
    }
    return sync_path(m_folder);
}

Result<StoredImage> PhotoStore::get(std::string_view id, PhotoVariant variant, StoredForm form,
                                    const DataKey* key) const {
    if (!is_photo_id(id)) {
        return AppError::not_found(std::string(id));
    }
    auto stored = read_file(file(id, variant));
    if (!stored) {
        if (stored.error().error_number == ENOENT) {
            return AppError::not_found(std::string(id));
        }
        return AppError::photo_unreadable(
            std::generic_category().message(stored.error().error_number));
    }
    std::string image;
    if (is_sealed_photo(*stored)) {
        if (key == nullptr) {
            return AppError::crypto("图片解密失败: 没有图片密钥");
        }
        image = TRY(open_photo(*stored, id, variant, *key));
    } else if (form == StoredForm::Sealed) {
        // With the sealed form asked for, a plain file is refused even if it is a good image and a
        // key was given.
        return AppError::crypto("图片解密失败: 不是加密的图片");
    } else {
        image = std::move(*stored);
    }
    const auto kind = sniff_image(image);
    // Checked on the opened bytes, so a plain file with damaged first bytes is caught here too.
    if (!kind || (*kind != ImageKind::Jpeg && *kind != ImageKind::Webp)) {
        return AppError::photo_unreadable("存储的图片已损坏");
    }
    return StoredImage{.type = media_type(*kind), .bytes = std::move(image)};
}

bool PhotoStore::holds(std::string_view id) const {
    std::error_code error;
    return is_photo_id(id) && fs::is_regular_file(file(id, PhotoVariant::Display), error);
}

// An unreadable folder gives an empty list. Sorting is needed because a directory is listed in no
// set order.
std::vector<std::string> PhotoStore::ids() const {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(m_folder, error)) {
        std::string name = item.path().filename().string();
        if (is_photo_id(name)) {
            found.push_back(std::move(name));
        }
    }
    std::ranges::sort(found);
    return found;
}

Result<void> PhotoStore::remove(std::string_view id) {
    for (const PhotoVariant variant : variants) {
        const fs::path target = file(id, variant);
        if (::unlink(target.c_str()) != 0 && errno != ENOENT) {
            return AppError::photo_unsaved("无法删除 " + target.filename().string(), errno);
        }
    }
    return {};
}

// Only m_waiting is consulted here; the caller must already know that no entry refers to these
// ids.
Result<void> PhotoStore::collect(const std::vector<std::string>& ids) {
    for (const std::string& id : ids) {
        {
            const std::scoped_lock lock(m_waiting_mutex);
            if (m_waiting.contains(id)) {
                continue;
            }
        }
        TRY(remove(id));
    }
    return {};
}

void PhotoStore::referred(const std::vector<std::string>& ids) {
    const std::scoped_lock lock(m_waiting_mutex);
    for (const std::string& id : ids) {
        m_waiting.erase(id);
    }
}

Result<void> PhotoStore::convert(StoredForm wanted, const DataKey& key) {
    std::optional<AppError> first_failure;
    for (const std::string& id : ids()) {
        for (const PhotoVariant variant : variants) {
            // Most copies are in the wanted form already; their first bytes tell.
            const auto head = read_file_head(file(id, variant), sealed_photo_marker.size());
            const bool sealed = head && is_sealed_photo(*head);
            // A copy that is absent or has an unreadable head is skipped without an error. A
            // sealed copy with Plain wanted compares true with false and goes on to be opened.
            if (!head || sealed == (wanted == StoredForm::Sealed)) {
                continue;
            }
            auto stored = read_file(file(id, variant));
            if (!stored) {
                // value_or keeps an error already recorded, so later failures do not replace the
                // first.
                first_failure = first_failure.value_or(
                    AppError::photo_unsaved("无法读取 " + id, stored.error().error_number));
                continue;
            }
            auto changed = sealed ? open_photo(*stored, id, variant, key)
                                  : seal_photo(*stored, id, variant, key);
            if (!changed) {
                first_failure = first_failure.value_or(changed.error());
                continue;
            }
            // Unlike a failed read or open, a failed write ends the call at once. Copies already
            // rewritten stay so, and a repeated call skips them.
            TRY(write(id, variant, *changed));
        }
    }
    if (first_failure) {
        return *first_failure;
    }
    // The flag is false when the folder was missing or empty, and then there is nothing to sync.
    return m_may_hold ? sync_path(m_folder) : Result<void>();
}

// Waiting photos go too, unlike in collect.
Result<void> PhotoStore::remove_all() {
    for (const std::string& id : ids()) {
        TRY(remove(id));
    }
    return {};
}

}  // namespace quillnest
