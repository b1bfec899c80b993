#include "commands/journal_import.hpp"

#include "commands/import_data.hpp"
#include "commands/lock_gate.hpp"
#include "commands/photo_intake.hpp"
#include "commands/settings_commands.hpp"
#include "import/read_journal.hpp"

#include <algorithm>
#include <utility>

namespace quillnest {

namespace {

Result<OpenedJournal> open_journal(AppState& state, const std::string& path,
                                   std::optional<JournalFormat> format) {
    const JournalContext context{.default_mood = get_settings(state).default_mood};
    auto opened = read_journal(path, format, context);
    if (!opened) {
        return AppError::import_failed(opened.error());
    }
    return std::move(*opened);
}

// The photos the diary does not hold yet, taken in one at a time; one that cannot be read or
// decoded is reported and its entries keep their reference, which shows as a missing photo.
Result<void> take_photos(PhotoIntake& intake, const OpenedJournal& opened,
                         std::vector<Skipped>& skipped) {
    for (const JournalPhoto& photo : opened.journal.photos) {
        if (intake.holds(photo.id)) {
            continue;
        }
        auto bytes = read_photo(opened.files, photo);
        if (!bytes) {
            skipped.push_back({.what = photo.name, .why = "无法读取: " + bytes.error()});
            continue;
        }
        auto taken = intake.take(photo.id, *bytes);
        if (!taken) {
            if (taken.error().kind() != AppError::Kind::PhotoUnreadable) {
                return std::move(taken).error();
            }
            skipped.push_back({.what = photo.name, .why = taken.error().display()});
        }
    }
    return {};
}

}  // namespace

Result<JournalPreview> preview_import(AppState& state, const std::string& path,
                                      std::optional<JournalFormat> format) {
    TRY(require_unlocked(state));
    const OpenedJournal opened = TRY(open_journal(state, path, format));
    const Journal& journal = opened.journal;
    JournalPreview preview{.format = std::string(format_name(journal.format)),
                           .entries = static_cast<std::int64_t>(journal.entries.size()),
                           .photos = static_cast<std::int64_t>(journal.photos.size()),
                           .first_date = std::nullopt,
                           .last_date = std::nullopt,
                           .skipped = journal.skipped};
    if (!journal.entries.empty()) {
        const auto [first, last] =
            std::ranges::minmax_element(journal.entries, {}, &DiaryEntry::date);
        preview.first_date = first->date;
        preview.last_date = last->date;
    }
    return preview;
}

Result<JournalImported> import_from(AppState& state, const std::string& path,
                                    std::optional<JournalFormat> format) {
    const HeldKey key = TRY(require_unlocked(state));
    PhotoIntake intake = TRY(PhotoIntake::open(state, key));
    // The entries are merged as they are read, which holds while the journal brings no photo the
    // diary lacks and settling it leaves every entry as read. Otherwise that merge is taken back,
    // and the photos go in before the settled entries do.
    const JournalContext base{.default_mood = get_settings(state).default_mood};
    std::optional<OpenedJournal> opened;
    const EntryReader read = [&](EntrySink& sink) -> Decoded<void> {
        JournalContext context = base;
        context.stream = &sink;
        opened = TRY(read_journal(path, format, context));
        return {};
    };
    const MergeKept kept = [&] {
        return opened->entries_as_added &&
               std::ranges::all_of(opened->journal.photos, [&](const JournalPhoto& photo) {
                   return intake.holds(photo.id);
               });
    };
    const auto merged =
        TRY(merge_while_reading(state, key, MergeRule::AllButLastChange, read, kept));
    // A reading that is accepted has read the journal whole.
    if (!opened) {
        return AppError::import_failed("日记没有读完");
    }
    JournalImported imported{
        .counts = {}, .photos = 0, .skipped = std::move(opened->journal.skipped)};
    if (merged) {
        imported.counts = *merged;
        return imported;
    }
    auto taken = take_photos(intake, *opened, imported.skipped);
    auto counts = taken ? merge_entries(state, key, opened->journal.entries)
                        : Result<ImportCounts>(std::move(taken).error());
    // Whether or not the entries went in, the photos none of them refers to go again.
    intake.settle();
    imported.counts = TRY(std::move(counts));
    imported.photos = static_cast<std::int64_t>(intake.stored().size());
    return imported;
}

}  // namespace quillnest
