#pragma once

#include "base/result.hpp"
#include "crypto/secret_bytes.hpp"
#include "db/entry_columns.hpp"
#include "media/decoded_photo.hpp"
#include "media/photo_seal.hpp"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace quillnest {

// The folder of photos beside the database file.
inline constexpr const char* photo_directory_name = "media";

// A stored copy as it is served: its media type and the image.
struct StoredImage {
    std::string_view type;
    std::string bytes;
};

// The folder `media/` beside the diary: each photo's display copy under its id and its thumbnail
// under `<id>.thumb`, readable by this user only, sealed like the entries when the diary seals
// them. A photo is written once and never changed, but for a change of form; a file appears
// under its name only whole.
class PhotoStore {
  public:
    explicit PhotoStore(std::filesystem::path folder);

    [[nodiscard]] const std::filesystem::path& folder() const { return m_folder; }

    // Stores both copies of a new photo, sealed under the photo key `key` when it is given, and
    // remembers it as added but not yet referred to, which keeps it from being collected while
    // this process runs.
    Result<void> put(const std::string& id, const DecodedPhoto& photo, const DataKey* key);
    // The same for the two copies as they came from elsewhere (another device), already made.
    Result<void> put_copies(const std::string& id, std::string_view display,
                            std::string_view thumbnail, const DataKey* key);
    // Whether the photo's display copy is here, without reading it.
    [[nodiscard]] bool holds(std::string_view id) const;
    // One copy of a photo, opened with the photo key when it is sealed. A diary that seals its
    // entries serves only sealed copies; a plain one also opens sealed ones, which a switch to
    // plain that was cut short leaves behind.
    [[nodiscard]] Result<StoredImage> get(std::string_view id, PhotoVariant variant,
                                          StoredForm form, const DataKey* key) const;

    // The ids of the photos stored, in order.
    [[nodiscard]] std::vector<std::string> ids() const;
    // Whether any photo may be stored, without looking at the folder.
    [[nodiscard]] bool may_hold_photos() const { return m_may_hold.load(); }
    // Looks at the folder again, after photos were put there from elsewhere (a restore).
    void recount() { m_may_hold = folder_holds_files(m_folder); }

    // Deletes the photos among `ids` that are not waiting to be referred to.
    Result<void> collect(const std::vector<std::string>& ids);
    // Forgets that these photos were waiting: an entry now refers to them.
    void referred(const std::vector<std::string>& ids);

    // Rewrites every copy that is not in the given form, sealing or opening it with the photo
    // key; a copy that does not open stays as it is and fails the call once the others are done.
    Result<void> convert(StoredForm wanted, const DataKey& key);

    // Deletes every photo.
    Result<void> remove_all();

    static bool folder_holds_files(const std::filesystem::path& folder);

  private:
    [[nodiscard]] std::filesystem::path file(std::string_view id, PhotoVariant variant) const;
    Result<void> write(std::string_view id, PhotoVariant variant, const std::string& bytes);
    Result<void> remove(std::string_view id);

    const std::filesystem::path m_folder;
    std::atomic<bool> m_may_hold;
    std::mutex m_waiting_mutex;
    std::set<std::string, std::less<>> m_waiting;
};

}  // namespace quillnest
