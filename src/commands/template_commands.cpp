/*
 * Reads, saves and deletes entry templates, and keeps the sync's records in step with the table.
 * Each command passes the lock gate, takes the connection and does its work in one with_entries
 * callback. Writes follow a fixed order, first the record for the sync and then the row, because
 * the record is made by comparison with what is still stored.
 */
#include "commands/template_commands.hpp"

#include "base/clock.hpp"
#include "base/random_id.hpp"
#include "commands/lock_gate.hpp"
#include "db/template_rows.hpp"
#include "sync/local_changes.hpp"

namespace quillnest {

Result<std::vector<EntryTemplate>> get_templates(AppState& state) {
    const HeldKey key = TRY(require_unlocked(state));
    auto connection = state.db.lock();
    std::vector<EntryTemplate> templates;
    auto read = connection.with_entries(key, Access::Read,
                                        [&](const EntryColumns& columns) -> Result<void> {
                                            templates = TRY(read_templates(connection, columns));
                                            return {};
                                        });
    TRY(read);
    return templates;
}

Result<EntryTemplate> save_template(AppState& state, const TemplateRequest& request) {
    const HeldKey key = TRY(require_unlocked(state));
    auto connection = state.db.lock();
    EntryTemplate saved = request.fields;
    // A request without an id is a new template and gets a random one; a request with an id is an
    // edit of that template.
    saved.id = request.id.value_or(random_uuid());
    // One instant serves the whole save, so a former default and the template replacing it get the
    // same update time.
    const WallTime instant = state.clock->now();
    const std::string now = rfc3339_utc(instant);
    auto written = connection.with_entries(
        key, Access::Write, [&](const EntryColumns& columns) -> Result<void> {
            // Each write is recorded for the sync against what stood before it, so it goes
            // first. A new default takes the place of the one before, an edit of that one.
            if (saved.is_default) {
                for (const EntryTemplate& held : TRY(read_templates(connection, columns))) {
                    // The template being saved is passed over, so saving the current default again
                    // does not record it as having lost that place. If A is the default and B is
                    // saved as default, A is recorded here with the flag off, and B follows below.
                    if (held.is_default && held.id != saved.id) {
                        auto row = TRY(
                            read_template_row(connection, columns, TemplateTable::Shown, held.id));
                        if (row) {
                            row->fields.is_default = false;
                            row->updated_at = now;
                            TRY(record_template_written(connection, columns, *row, instant));
                        }
                    }
                }
            }
            const auto before =
                request.id
                    ? TRY(read_template_row(connection, columns, TemplateTable::Shown, saved.id))
                    : std::nullopt;
            // An edit whose id finds no row is refused before this template is recorded or
            // written, rather than being turned into a new one.
            if (request.id && !before) {
                return AppError::not_found(saved.id);
            }
            // An edit keeps the creation time of the row it replaces: made on Monday and changed
            // on Friday, a template still says Monday for its creation and Friday for its update.
            // A new one has the same time for both.
            TRY(record_template_written(connection, columns,
                                        {.fields = saved,
                                         .created_at = before ? before->created_at : now,
                                         .updated_at = now},
                                        instant));
            return write_template(connection, columns, saved,
                                  request.id ? TemplateWrite::Rewrite : TemplateWrite::Add, now);
        });
    TRY(written);
    return saved;
}

Result<void> delete_template(AppState& state, const std::string& id) {
    const HeldKey key = TRY(require_unlocked(state));
    auto connection = state.db.lock();
    const WallTime instant = state.clock->now();
    auto deleted = connection.with_entries(
        key, Access::Write, [&](const EntryColumns& columns) -> Result<void> {
            // Recorded while the row still stands, since after the deletion there would be nothing
            // left to compare with.
            TRY(record_template_deleted(connection, columns, id, instant));
            return delete_template_row(connection, TemplateTable::Shown, id);
        });
    TRY(deleted);
    return {};
}

}  // namespace quillnest
