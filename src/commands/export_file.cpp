/*
 * Carries an export from the lock gate to a written file, and gathers the photos an export can
 * include. export_to_file leaves the format to the caller's `make`, which runs with the held key
 * before anything is written, so a failure there leaves the destination untouched.
 */
#include "commands/export_file.hpp"

#include "base/private_files.hpp"
#include "commands/lock_gate.hpp"
#include "media/photo_key.hpp"
#include "media/photo_use.hpp"

#include <set>
#include <system_error>
#include <utility>

namespace quillnest {

Result<ExportedFile> export_to_file(
    AppState& state, const std::string& path,
    const std::function<Result<ExportContents>(const HeldKey&)>& make) {
    const HeldKey key = TRY(require_unlocked(state));
    if (path.empty()) {
        return AppError::export_failed("没有选择保存位置");
    }
    const ExportContents contents = TRY(make(key));
    if (const auto written = replace_file(path, contents.bytes); !written) {
        return AppError::export_failed(
            "无法写入 " + path + ": " +
            std::generic_category().message(written.error().error_number));
    }
    return ExportedFile{
        .entries = contents.entries, .photos = contents.photos, .bytes = contents.bytes.size()};
}

Result<std::vector<ArchivePhoto>> photos_to_export(AppState& state, const DataKey& key) {
    std::vector<ArchivePhoto> photos;
    if (!state.photos.may_hold_photos()) {
        return photos;
    }
    // A set, so that a photo several entries refer to is exported once; the photos come out in
    // order of their ids.
    std::set<std::string, std::less<>> referenced;
    StoredForm form = StoredForm::Plain;
    std::optional<DataKey> photo_key;
    {
        // The form, the photo key and the references are read under one lock, so they describe the
        // same state of the diary. The lock is let go before the photos themselves are read, which
        // can take long.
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
        // Bytes of a kind that is not recognised are labelled JPEG rather than failing the export.
        const auto kind = sniff_image(image->bytes);
        photos.push_back(
            {.id = id, .kind = kind.value_or(ImageKind::Jpeg), .bytes = std::move(image->bytes)});
    }
    return photos;
}

}  // namespace quillnest
