/*
 * Moves photos between the local store and the sync folder as sealed files, each holding a display
 * copy and a thumbnail. Photos that outgoing records refer to are written unless some device
 * already has them there, and wanted ones are brought in from the first copy that opens. The
 * folder listing and the photo key are read at first need and then kept. A photo that cannot be
 * read goes into the problems and the others continue, while a failed write or database call ends
 * the operation.
 */
#include "sync/photo_exchange.hpp"

#include "base/byte_codec.hpp"
#include "media/image_kind.hpp"
#include "media/photo_id.hpp"
#include "media/photo_key.hpp"
#include "sync/sync_store.hpp"

#include <algorithm>
#include <system_error>

namespace quillnest {

namespace {

constexpr std::uint8_t photo_payload_format = 1;
// Far above any pair of stored copies; a larger file is not one this program wrote.
constexpr std::uintmax_t largest_photo_file = std::uintmax_t{64} << 20U;

// Judged by the leading content, not by a name: an image of another kind is refused even when it
// is intact.
bool stored_kind(std::string_view image) {
    const auto kind = sniff_image(image);
    return kind && (*kind == ImageKind::Jpeg || *kind == ImageKind::Webp);
}

std::string short_name(const std::string& device, const std::filesystem::path& path) {
    return device.substr(0, 8) + "/" + path.filename().string();
}

}  // namespace

std::string encode_photo_payload(std::string_view display, std::string_view thumbnail) {
    ByteWriter writer;
    writer.byte(photo_payload_format);
    writer.bytes(display);
    writer.bytes(thumbnail);
    return writer.take();
}

// The version is checked before anything else is read, since the layout of the rest depends on it.
// Nothing is returned unless both images are of a stored kind and end exactly where the data does.
Decoded<PhotoPayload> decode_photo_payload(std::string_view bytes) {
    ByteReader reader(bytes);
    const std::uint8_t format = TRY(reader.byte());
    if (format != photo_payload_format) {
        return std::unexpected("格式版本 " + std::to_string(format) + " 不受支持");
    }
    PhotoPayload payload;
    payload.display = TRY(reader.bytes());
    payload.thumbnail = TRY(reader.bytes());
    if (!reader.at_end()) {
        return std::unexpected(std::string("文件末尾有多余的数据"));
    }
    if (!stored_kind(payload.display) || !stored_kind(payload.thumbnail)) {
        return std::unexpected(std::string("不是图片"));
    }
    return payload;
}

// Templates count here as well as entries, but a record that is not visible adds nothing. A photo
// shown by two records appears once.
std::set<std::string, std::less<>> photos_referred_to(const std::vector<SyncRecord>& records) {
    std::set<std::string, std::less<>> referred;
    for (const SyncRecord& record : records) {
        const auto& content = record.field(SyncField::Content).value;
        if (content && record.visible()) {
            for (std::string& id : photo_references(*content)) {
                referred.insert(std::move(id));
            }
        }
    }
    return referred;
}

PhotoExchange::PhotoExchange(const Dependencies& deps, const SyncFolder& folder, const SyncKey& key,
                             const std::string& diary_id, const std::string& device_id)
    : m_deps(deps), m_folder(folder), m_key(key), m_diary_id(diary_id), m_device_id(device_id) {}

// Several devices may hold the same photo, hence a multimap. It is filled by the first call, so
// files that reach the folder afterwards are not seen.
std::multimap<std::string, PhotoExchange::Found, std::less<>>& PhotoExchange::folder_photos() {
    if (!m_folder_photos) {
        m_folder_photos.emplace();
        for (const std::string& device : m_folder.devices()) {
            for (FoundPhoto& photo : m_folder.photos(device)) {
                m_folder_photos->emplace(std::move(photo.id),
                                         Found{.device = device, .path = std::move(photo.path)});
            }
        }
    }
    return *m_folder_photos;
}

// Null means that no photo key is stored. The separate flag keeps that answer from being looked up
// again; after a failed read it stays false, so the next call retries. Takes the database lock
// itself.
Result<const DataKey*> PhotoExchange::opening_key() {
    if (!m_form_read) {
        auto connection = m_deps.db.lock();
        m_form = TRY(connection.stored_form());
        m_photo_key = TRY(read_photo_key(connection, m_deps.data_key));
        m_form_read = true;
    }
    return m_photo_key ? &*m_photo_key : nullptr;
}

Result<const DataKey*> PhotoExchange::sealing_key() {
    // Has to come first: it fills in m_form and any existing key, which the checks below depend
    // on.
    TRY(opening_key());
    if (m_form != StoredForm::Sealed) {
        return nullptr;
    }
    if (!m_photo_key) {
        auto connection = m_deps.db.lock();
        m_photo_key = TRY(photo_key_for_sealing(connection, m_deps.data_key));
    }
    return &*m_photo_key;
}

Result<void> PhotoExchange::publish(const std::vector<SyncRecord>& records,
                                    std::vector<std::string>& problems) {
    if (!m_deps.photos.may_hold_photos()) {
        return {};
    }
    for (const std::string& id : photos_referred_to(records)) {
        auto& listed = folder_photos();
        // A copy from any device is enough, so two devices showing the same photo need not both
        // upload it.
        if (!m_deps.photos.holds(id) || listed.contains(id)) {
            continue;
        }
        // Called before the copies are read because it also sets m_form, which get() is given.
        const DataKey* key = TRY(opening_key());
        auto display = m_deps.photos.get(id, PhotoVariant::Display, m_form, key);
        auto thumbnail = m_deps.photos.get(id, PhotoVariant::Thumbnail, m_form, key);
        if (!display || !thumbnail) {
            problems.push_back("图片 " + id.substr(0, 8) + " 无法同步（" +
                               (display ? thumbnail : display).error().display() + "）");
            continue;
        }
        const std::string sealed =
            TRY(seal_file(m_key, photo_associated_data(m_diary_id, m_device_id, id),
                          encode_photo_payload(display->bytes, thumbnail->bytes)));
        TRY(m_folder.write_photo(m_device_id, id, sealed));
        // Keeps a later publish() from writing the photo again. The path can stay empty because
        // fetch() follows paths only for photos not held here.
        listed.emplace(id, Found{.device = m_device_id, .path = {}});
    }
    return {};
}

// Touches only this device's own files; copies written by other devices stay.
Result<void> PhotoExchange::compact(const std::set<std::string, std::less<>>& referred) {
    for (const FoundPhoto& photo : m_folder.photos(m_device_id)) {
        if (!referred.contains(photo.id)) {
            TRY(m_folder.remove(photo.path));
        }
    }
    auto connection = m_deps.db.lock();
    std::vector<std::string> unwanted = TRY(sync_store::wanted_photos(connection));
    // What remains is wanted but no longer referred to by any record, so fetch() would go on
    // looking for it in vain.
    std::erase_if(unwanted, [&](const std::string& id) { return referred.contains(id); });
    return sync_store::stop_wanting(connection, unwanted);
}

// False means this copy is unusable and fetch() may try another device's; an error ends the whole
// fetch.
Result<bool> PhotoExchange::bring(const std::string& id, const Found& found,
                                  std::vector<std::string>& problems) {
    const std::string where = short_name(found.device, found.path);
    auto bytes = m_folder.read(found.path, largest_photo_file);
    if (!bytes) {
        problems.push_back("已跳过无法读取的同步文件 " + where + "（" + bytes.error() + "）");
        return false;
    }
    // The associated data names the device that sealed the file, not this one, or another device's
    // photo would not open.
    auto plaintext = open_file(m_key, photo_associated_data(m_diary_id, found.device, id), *bytes);
    if (!plaintext) {
        problems.push_back("已跳过无法读取的同步文件 " + where + "（" + plaintext.error() + "）");
        return false;
    }
    const auto payload = decode_photo_payload(*plaintext);
    if (!payload) {
        problems.push_back("已跳过无法读取的同步文件 " + where + "（" + payload.error() + "）");
        return false;
    }
    const DataKey* key = TRY(sealing_key());
    TRY(m_deps.photos.put_copies(id, payload->display, payload->thumbnail, key));
    // An entry refers to it already: it is not one waiting for the editor.
    m_deps.photos.referred({id});
    return true;
}

Result<void> PhotoExchange::fetch(std::vector<std::string>& problems) {
    // The lock is held only for this read, since bring() may take it again through sealing_key().
    std::vector<std::string> wanted;
    {
        auto connection = m_deps.db.lock();
        wanted = TRY(sync_store::wanted_photos(connection));
    }
    std::vector<std::string> arrived;
    // Say A is already here, B has a first copy that does not open and a second that does, and C
    // has none: A and B are cleared below, and C stays wanted for a later pass.
    for (const std::string& id : wanted) {
        bool here = m_deps.photos.holds(id);
        const auto [first, last] = folder_photos().equal_range(id);
        for (auto found = first; !here && found != last; ++found) {
            here = TRY(bring(id, found->second, problems));
        }
        if (here) {
            arrived.push_back(id);
        }
    }
    auto connection = m_deps.db.lock();
    // An error in the loop returns before this, leaving photos already stored still wanted; the
    // next fetch() finds them held and clears them.
    return sync_store::stop_wanting(connection, arrived);
}

}  // namespace quillnest
