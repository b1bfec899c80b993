#pragma once

#include "base/result.hpp"
#include "crypto/secret_bytes.hpp"
#include "db/database.hpp"
#include "media/photo_store.hpp"
#include "sync/sync_file.hpp"
#include "sync/sync_folder.hpp"
#include "sync/sync_record.hpp"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quillnest {

// A photo's file in a device folder, once opened: the two copies as the diary stores them.
// `format:byte(1) display:bytes thumbnail:bytes`, sealed under the sync key and bound to the
// diary, the device and the photo's id.
std::string encode_photo_payload(std::string_view display, std::string_view thumbnail);
struct PhotoPayload {
    std::string_view display;
    std::string_view thumbnail;
};
// Views into `bytes`; the reason when they are not such a payload of two stored images.
Decoded<PhotoPayload> decode_photo_payload(std::string_view bytes);

// The photos the entries among `records` refer to.
std::set<std::string, std::less<>> photos_referred_to(const std::vector<SyncRecord>& records);

// Photos travel beside the records that refer to them. A device writes a photo it holds into its
// own folder once, when a record it sends refers to it and no device folder has it yet; a device
// that takes in a reference to a photo it lacks wants it until some folder brings it, so a photo
// may arrive before or after its entry. A snapshot compacts the photos too: the device's own
// photo files no entry refers to any more go, and what no longer needs fetching is forgotten.
class PhotoExchange {
  public:
    struct Dependencies {
        Database& db;
        const DataKey& data_key;
        PhotoStore& photos;
    };

    // The ids are the pass's own, which follow a change of this device's id.
    PhotoExchange(const Dependencies& deps, const SyncFolder& folder, const SyncKey& key,
                  const std::string& diary_id, const std::string& device_id);

    // Writes the photos `records` refer to that this device holds and no device folder has. A
    // photo whose copy does not open here is named in `problems` and left.
    Result<void> publish(const std::vector<SyncRecord>& records,
                         std::vector<std::string>& problems);
    // After a snapshot of every record: removes this device's photo files and forgets the wanted
    // photos that none of `referred` names.
    Result<void> compact(const std::set<std::string, std::less<>>& referred);
    // Brings in the wanted photos a device folder holds. A file that does not open is named in
    // `problems` and tried again at the next pass.
    Result<void> fetch(std::vector<std::string>& problems);

  private:
    struct Found {
        std::string device;
        std::filesystem::path path;
    };

    // Every photo file of every device folder, by photo id; listed once per pass.
    std::multimap<std::string, Found, std::less<>>& folder_photos();
    // The photo key to open stored copies with, or to seal new ones under; null for a plain
    // diary.
    Result<const DataKey*> opening_key();
    Result<const DataKey*> sealing_key();
    // Whether the photo's file opened and the photo is stored here now.
    Result<bool> bring(const std::string& id, const Found& found,
                       std::vector<std::string>& problems);

    const Dependencies& m_deps;
    const SyncFolder& m_folder;
    const SyncKey& m_key;
    const std::string& m_diary_id;
    const std::string& m_device_id;
    std::optional<std::multimap<std::string, Found, std::less<>>> m_folder_photos;
    bool m_form_read = false;
    StoredForm m_form = StoredForm::Plain;
    std::optional<DataKey> m_photo_key;
};

}  // namespace quillnest
