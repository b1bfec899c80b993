#include "commands/archive_commands.hpp"

#include "archive/diary_archive.hpp"
#include "base/private_files.hpp"
#include "commands/export_wipe.hpp"
#include "commands/import_data.hpp"
#include "commands/lock_gate.hpp"
#include "media/photo_key.hpp"
#include "media/photo_use.hpp"

#include <filesystem>
#include <system_error>
#include <utility>

namespace quillnest {

namespace {

namespace fs = std::filesystem;

// The largest file an import reads: an archive cannot be larger in the form it is written in.
constexpr std::uintmax_t largest_import = std::uintmax_t{4} << 30U;

std::string system_message(int error_number) {
    return std::generic_category().message(error_number);
}

// The display copy of every photo an entry refers to and the diary holds.
Result<std::vector<ArchivePhoto>> photos_to_export(AppState& state, const DataKey& key) {
    std::vector<ArchivePhoto> photos;
    if (!state.photos.may_hold_photos()) {
        return photos;
    }
    std::set<std::string, std::less<>> referenced;
    StoredForm form = StoredForm::Plain;
    std::optional<DataKey> photo_key;
    {
        auto connection = state.db.lock();
        form = TRY(connection.stored_form());
        photo_key = TRY(read_photo_key(connection, key));
        auto read = connection.with_entries(
            key, Access::Read, [&](const EntryColumns& columns) -> Result<void> {
                referenced = TRY(referenced_photos(connection, columns));
                return {};
            });
        TRY(read);
    }
    for (const std::string& id : referenced) {
        auto image =
            state.photos.get(id, PhotoVariant::Display, form, photo_key ? &*photo_key : nullptr);
        if (!image) {
            // An entry may refer to a photo the diary does not have; it shows as unavailable.
            if (image.error().kind() == AppError::Kind::NotFound) {
                continue;
            }
            return AppError::export_failed("图片 " + id + " 无法读取（" + image.error().display() +
                                           "）");
        }
        const auto kind = sniff_image(image->bytes);
        photos.push_back(
            {.id = id, .kind = kind.value_or(ImageKind::Jpeg), .bytes = std::move(image->bytes)});
    }
    return photos;
}

// Decodes every photo of the archive the diary does not hold yet, as any photo from outside is:
// nothing is stored unless all of them are images.
Result<std::vector<std::pair<std::string, DecodedPhoto>>> decode_new_photos(
    AppState& state, const std::vector<ArchivePhoto>& photos) {
    std::vector<std::pair<std::string, DecodedPhoto>> decoded;
    for (const ArchivePhoto& photo : photos) {
        if (state.photos.holds(photo.id)) {
            continue;
        }
        auto made = state.photo_decoder.decode_bytes(photo.bytes);
        if (!made) {
            return AppError::import_failed("media/" + photo.id + " " + made.error().display());
        }
        decoded.emplace_back(photo.id, std::move(*made));
    }
    return decoded;
}

Result<std::vector<std::string>> store_photos(
    AppState& state, const DataKey& key,
    const std::vector<std::pair<std::string, DecodedPhoto>>& photos) {
    std::optional<DataKey> photo_key;
    if (!photos.empty()) {
        auto connection = state.db.lock();
        if (TRY(connection.stored_form()) == StoredForm::Sealed) {
            photo_key = TRY(photo_key_for_sealing(connection, key));
        }
    }
    std::vector<std::string> stored;
    for (const auto& [id, photo] : photos) {
        auto put = state.photos.put(id, photo, photo_key ? &*photo_key : nullptr);
        if (!put) {
            state.photos.referred(stored);
            static_cast<void>(
                collect_photos_unless_referenced(state.db, key, state.photos, stored));
            return std::move(put).error();
        }
        stored.push_back(id);
    }
    return stored;
}

}  // namespace

Result<ExportedArchive> export_archive(AppState& state, const std::string& path) {
    const HeldKey key = TRY(require_unlocked(state));
    if (path.empty()) {
        return AppError::export_failed("没有选择保存位置");
    }
    const std::string document = std::move(TRY(export_data(state))).join();
    const std::vector<ArchivePhoto> photos = TRY(photos_to_export(state, key));
    auto archive = build_archive(document, photos, state.clock->now());
    if (!archive) {
        return AppError::export_failed(archive.error());
    }
    if (const auto written = replace_file(path, *archive); !written) {
        return AppError::export_failed("无法写入 " + path + ": " +
                                       system_message(written.error().error_number));
    }
    return ExportedArchive{.photos = static_cast<std::int64_t>(photos.size()),
                           .bytes = archive->size()};
}

Result<ImportCounts> import_file(AppState& state, const std::string& path) {
    const HeldKey key = TRY(require_unlocked(state));
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) {
        return AppError::import_failed("无法读取 " + path + ": " + error.message());
    }
    if (size > largest_import) {
        return AppError::import_failed("文件过大");
    }
    auto bytes = read_file(path);
    if (!bytes) {
        return AppError::import_failed("无法读取 " + path + ": " +
                                       system_message(bytes.error().error_number));
    }
    if (!looks_like_archive(*bytes)) {
        return import_data(state, *bytes);
    }
    auto opened = open_archive(*bytes);
    if (!opened) {
        return AppError::import_failed(opened.error());
    }
    bytes->clear();
    const auto decoded = TRY(decode_new_photos(state, opened->photos));
    opened->photos.clear();
    const std::vector<std::string> added = TRY(store_photos(state, key, decoded));
    auto counts = import_data(state, opened->document);
    // Whether or not the entries went in, the photos none of them refers to go again. Left
    // behind by a failure here, they go at the next unlock.
    state.photos.referred(added);
    static_cast<void>(collect_photos_unless_referenced(state.db, key, state.photos, added));
    return counts;
}

}  // namespace quillnest
