#include "commands/template_commands.hpp"

#include "base/clock.hpp"
#include "base/random_id.hpp"
#include "commands/lock_gate.hpp"
#include "db/template_rows.hpp"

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
    saved.id = request.id.value_or(random_uuid());
    const std::string now = rfc3339_utc(state.clock->now());
    auto written = connection.with_entries(key, Access::Write, [&](const EntryColumns& columns) {
        return write_template(connection, columns, saved,
                              request.id ? TemplateWrite::Rewrite : TemplateWrite::Add, now);
    });
    TRY(written);
    return saved;
}

Result<void> delete_template(AppState& state, const std::string& id) {
    TRY(require_unlocked(state));
    auto connection = state.db.lock();
    return connection.transaction([&] { return delete_template_row(connection, id); });
}

}  // namespace quillnest
