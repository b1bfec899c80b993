#include "commands/archive_commands.hpp"

#include "archive/diary_archive.hpp"
#include "base/mapped_file.hpp"
#include "base/private_files.hpp"
#include "commands/export_file.hpp"
#include "commands/export_wipe.hpp"
#include "commands/import_data.hpp"
#include "commands/lock_gate.hpp"
#include "commands/photo_intake.hpp"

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
    const auto contents = [&](const HeldKey& key) -> Result<ExportContents> {
        const std::string document = std::move(TRY(export_data(state))).join();
        const std::vector<ArchivePhoto> photos = TRY(photos_to_export(state, key));
        auto archive = build_archive(document, photos, state.clock->now());
        if (!archive) {
            return AppError::export_failed(archive.error());
        }
        return ExportContents{.bytes = std::move(*archive),
                              .entries = 0,
                              .photos = static_cast<std::int64_t>(photos.size())};
    };
    const ExportedFile written = TRY(export_to_file(state, path, contents));
    return ExportedArchive{.photos = written.photos, .bytes = written.bytes};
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
