#include "commands/archive_commands.hpp"

#include "archive/diary_archive.hpp"
#include "base/mapped_file.hpp"
#include "base/private_files.hpp"
#include "commands/export_wipe.hpp"
#include "commands/import_data.hpp"
#include "commands/lock_gate.hpp"
#include "commands/photo_intake.hpp"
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

// Takes in every photo of the archive the diary does not hold yet, one at a time, as any photo
// from outside is: a photo that does not decode refuses the whole archive.
Result<void> take_new_photos(PhotoIntake& intake, const OpenedArchive& archive) {
    for (std::size_t index = 0; index < archive.photos.size(); ++index) {
        const std::string& id = archive.photos[index].id;
        if (intake.holds(id)) {
            continue;
        }
        auto bytes = archive.read_photo(index);
        if (!bytes) {
            return AppError::import_failed(bytes.error());
        }
        if (auto counted = intake.count(bytes->size()); !counted) {
            return AppError::import_failed(counted.error());
        }
        if (auto taken = intake.take(id, *bytes); !taken) {
            if (taken.error().kind() != AppError::Kind::PhotoUnreadable) {
                return std::move(taken).error();
            }
            return AppError::import_failed("media/" + id + " " + taken.error().display());
        }
    }
    return {};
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
    auto mapped = MappedFile::open(path, largest_import);
    if (!mapped) {
        const FileFailure failure = mapped.error();
        if (failure.step == FileFailure::Step::Size) {
            return AppError::import_failed("文件过大");
        }
        if (failure.step == FileFailure::Step::Kind) {
            return AppError::import_failed(path + " 不是普通文件");
        }
        return AppError::import_failed("无法读取 " + path + ": " +
                                       system_message(failure.error_number));
    }
    const std::string_view bytes = mapped->bytes();
    if (!looks_like_archive(bytes)) {
        return import_data(state, bytes);
    }
    auto opened = open_archive(bytes);
    if (!opened) {
        return AppError::import_failed(opened.error());
    }
    PhotoIntake intake = TRY(PhotoIntake::open(state, key));
    auto taken = take_new_photos(intake, *opened);
    auto counts = taken ? import_data(state, opened->document)
                        : Result<ImportCounts>(std::move(taken).error());
    // Whether or not the entries went in, the photos none of them refers to go again.
    intake.settle();
    return counts;
}

}  // namespace quillnest
