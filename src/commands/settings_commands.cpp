/*
 * Loads and stores the settings row, which is addressed by the fixed id 1. Reading goes through a
 * helper that reports errors, and the public getter turns any such error into default values;
 * saving hands its errors to the caller.
 */
#include "commands/settings_commands.hpp"

namespace quillnest {

namespace {

Result<AppSettings> read_settings(AppState& state) {
    auto connection = state.db.lock();
    Statement row = TRY(
        connection.prepare("SELECT auto_lock_minutes, default_mood FROM settings WHERE id = 1"));
    if (!TRY(row.step())) {
        // An empty result is treated as a failure, so that get_settings answers with the defaults
        // before anything has been saved.
        return AppError::database({.sqlite_code = std::nullopt, .message = "no settings row"});
    }
    AppSettings settings{
        .auto_lock_minutes = TRY(row.column_int32(0)),
        .default_mood = TRY(row.column_text(1)),
    };
    return settings;
}

}  // namespace

AppSettings get_settings(AppState& state) {
    return read_settings(state).value_or(AppSettings{});
}

Result<void> save_settings(AppState& state, const AppSettings& settings) {
    auto connection = state.db.lock();
    Statement insert =
        TRY(connection.prepare("INSERT OR REPLACE INTO settings (id, auto_lock_minutes, "
                               "default_mood) VALUES (1, ?1, ?2)"));
    TRY(insert.bind_int64(1, settings.auto_lock_minutes));
    TRY(insert.bind_text(2, settings.default_mood));
    TRY(insert.step());
    return {};
}

}  // namespace quillnest
