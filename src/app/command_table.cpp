/*
 * Turns a command's name and its JSON arguments into a call on AppState and a Reply in JSON text.
 * The `commands` table holds one row per command: name, handler, properties and, for unlock, a
 * follow-up. A handler passes its arguments through with_arg, which rejects before the command
 * runs if one is missing or does not decode, and hands the result to the `answer` overload for its
 * type. find_command looks a row up and properties_of reads the flags of that same row, so a
 * command and its properties are changed in one place.
 */
#include "app/command_table.hpp"

#include "base/result.hpp"
#include "commands/activity.hpp"
#include "commands/archive_commands.hpp"
#include "commands/backup_commands.hpp"
#include "commands/dashboard.hpp"
#include "commands/encryption_commands.hpp"
#include "commands/entry_commands.hpp"
#include "commands/export_wipe.hpp"
#include "commands/habit_commands.hpp"
#include "commands/import_data.hpp"
#include "commands/journal_import.hpp"
#include "commands/markdown_export.hpp"
#include "commands/on_this_day.hpp"
#include "commands/photo_commands.hpp"
#include "commands/reminder.hpp"
#include "commands/settings_commands.hpp"
#include "commands/sync_commands.hpp"
#include "commands/tag_tidy.hpp"
#include "commands/template_commands.hpp"
#include "commands/vault_commands.hpp"
#include "models/calendar_date.hpp"
#include "models/json_decode.hpp"
#include "models/json_text.hpp"
#include "models/large_text.hpp"

#include <array>
#include <string>
#include <utility>

namespace quillnest {

namespace {

using Json = nlohmann::json;

// The fallback for a result type with no overload of its own. A vector whose items have no
// append_json also lands here, since the constraint on the vector overload then fails. T is
// deduced from the argument, so a plain value has to be wrapped in a Result before it can be
// passed.
template <typename T>
Reply answer(const Result<T>& result) {
    if (!result) {
        return Reply::rejected(result.error());
    }
    // Has to be decided at compile time: a void result holds no value, so the other branch would
    // not compile for it.
    if constexpr (std::is_void_v<T>) {
        return Reply::resolved("null");
    } else {
        // ordered_json keeps members in the order they were added, where the plain json type sorts
        // them by name, so the page sees each record's members in the order its conversion writes
        // them.
        return Reply::resolved(nlohmann::ordered_json(*result).dump());
    }
}

// The long answers skip building a JSON value: same bytes, written in one pass.
Reply answer(Result<EntryListJson>&& result) {
    if (!result) {
        return Reply::rejected(result.error());
    }
    // Moves the finished text out rather than copying a whole list of entries. The overload takes
    // an rvalue for this reason: a named result passed without std::move would go to the generic
    // template instead.
    return Reply::resolved(std::move(result->text));
}

// Long lists of small records, written without building a JSON value for each.
template <typename T>
    requires requires(std::string& out, const T& item) { append_json(out, item); }
// Chosen over the generic template when append_json exists for the item type. Two items give
// `[a,b]`, and an empty vector skips the loop and gives `[]`.
Reply answer(const Result<std::vector<T>>& result) {
    if (!result) {
        return Reply::rejected(result.error());
    }
    std::string text = "[";
    for (const T& item : *result) {
        // The comma goes before every item but the first, which is recognised by its address. The
        // loop must therefore go by reference: a copied item would have another address, and the
        // list would begin with a comma.
        if (&item != result->data()) {
            text += ',';
        }
        append_json(text, item);
    }
    text += ']';
    return Reply::resolved(std::move(text));
}

// The entry a write stores, as get_entries lists it, without building a JSON value first.
Reply answer(const Result<DiaryEntry>& result) {
    if (!result) {
        return Reply::rejected(result.error());
    }
    const DiaryEntry& entry = *result;
    // The members' names and punctuation take about 120 bytes.
    std::string text;
    // An estimate that spares the string from growing step by step. With 1000 bytes of content and
    // 100 in the other members together it reserves 1228. Escaping can make the text longer than
    // that, and the string then grows as usual.
    text.reserve(128 + entry.id.size() + entry.title.size() + entry.content.size() +
                 entry.mood.size() + entry.weather.size() + entry.tags.size() + entry.date.size() +
                 entry.created_at.size() + entry.updated_at.size());
    append_json(text, entry_view(entry));
    return Reply::resolved(std::move(text));
}

// The export document, escaped from its pieces straight into the answer.
Reply answer(const Result<PieceText>& result) {
    if (!result) {
        return Reply::rejected(result.error());
    }
    const std::size_t size = result->size();
    // The document is sent as one JSON string: 2 bytes for its quotes and an eighth more for
    // escapes, as a line break or a quote takes two bytes instead of one. A document of 8000 bytes
    // asks for 9002.
    std::string text = text_with_room(size + (size / 8) + 2);
    append_json_string(text, *result);
    return Reply::resolved(std::move(text));
}

// For a command that returns nothing and has no failure to report. The page gets the same text as
// for a void result that succeeded.
Reply answer_null() {
    return Reply::resolved("null");
}

// The start of every argument error, naming the key and the command as the page expects them.
std::string invalid_args(std::string_view name, std::string_view key) {
    // For the command `unlock` and the key `password` this gives "invalid args `password` for
    // command `unlock`: ", ending in a space so that the reason can follow directly.
    return "invalid args `" + std::string(key) + "` for command `" + std::string(name) + "`: ";
}

// Decodes the member `key` of the argument object with `decode`, then runs `command` with it.
// The rejection texts name the key and the command as the page expects them.
template <typename Decode, typename Command>
Reply with_arg(std::string_view name, const Json& args, std::string_view key, Decode decode,
               Command command) {
    const std::string prefix = invalid_args(name, key);
    // Arguments that are no object, such as null or an array, are treated as an object without the
    // key. A member that is present but null counts as found, and `decode` decides what to make of
    // it.
    const auto member = args.is_object() ? args.find(key) : args.end();
    if (!args.is_object() || member == args.end()) {
        // get_activity without its last day is answered with "invalid args `to` for command
        // `get_activity`: command get_activity missing required key to".
        return Reply::rejected(prefix + "command " + std::string(name) + " missing required key " +
                               std::string(key));
    }
    auto decoded = decode(*member);
    if (!decoded) {
        // The decoder gives only the reason, because key and command are already in the prefix. A
        // decoder that named them itself would repeat them in the text.
        return Reply::rejected(prefix + decoded.error());
    }
    // The decoded value lives in this frame until `command` returns. That is why nested calls may
    // capture an outer argument by reference, and why a command must not keep such a reference
    // after it returns.
    return command(std::move(*decoded));
}

// The password leaves the JSON decoder's string at once and is wiped when the call ends.
Decoded<SecretBytes> decode_password(const Json& value) {
    auto text = decode_string(value);
    if (!text) {
        return std::unexpected(std::move(text).error());
    }
    return SecretBytes::take(*text);
}

// The range of get_activity: both ends real days, the first not after the last.
Reply with_date_range(AppState& state, std::string_view name, const Json& args) {
    // The ends are decoded one inside the other, so a wrong `from` is reported before `to` is
    // looked at, and get_activity runs only when both are good.
    return with_arg(name, args, "from", decode_calendar_date, [&](const std::string& from) {
        return with_arg(name, args, "to", decode_calendar_date, [&](const std::string& to) {
            // Compares text, not dates. This gives the order of the days only while the accepted
            // form puts year, month and day in that order at fixed width, as in 2024-02-01 before
            // 2024-10-01. Equal ends pass and ask for a single day.
            if (from > to) {
                return Reply::rejected(invalid_args(name, "from") + "invalid value: string \"" +
                                       from + "\", expected a date no later than `to` (" + to +
                                       ")");
            }
            return answer(get_activity(state, from, to));
        });
    });
}

// `{"data": ...}` when the page hands over the image itself, else `{"path": ...}`.
Reply add_photo(AppState& state, std::string_view name, const Json& args) {
    // `data` wins when both members are there, and even a null `data` is decoded rather than
    // passed over for `path`. With neither, the rejection names `path` as the missing key.
    if (args.is_object() && args.contains("data")) {
        return with_arg(name, args, "data", decode_image_data, [&](const std::string& bytes) {
            return answer(add_photo_from_bytes(state, bytes));
        });
    }
    return with_arg(name, args, "path", decode_string, [&](const std::string& path) {
        return answer(add_photo_from_file(state, path));
    });
}

// `{"path": ...}` for a file (an archive with photos, or an export document), else
// `{"json": ...}` for the document's text.
Reply import(AppState& state, std::string_view name, const Json& args) {
    // `path` wins when both members are there. With neither, the rejection names `json` as the
    // missing key.
    if (args.is_object() && args.contains("path")) {
        return with_arg(name, args, "path", decode_string,
                        [&](const std::string& path) { return answer(import_file(state, path)); });
    }
    return with_arg(name, args, "json", decode_string,
                    [&](const std::string& text) { return answer(import_data(state, text)); });
}

Decoded<JournalFormat> decode_journal_format(const Json& value) {
    const std::string name = TRY(decode_string(value));
    const auto format = format_named(name);
    if (!format) {
        // The names are written out by hand, so a format added to format_named has to be added to
        // this text too. The name that was sent is repeated in the answer.
        return std::unexpected("unknown journal format " + name +
                               ", expected dayone, jrnl, rednotebook, daylio or markdown");
    }
    return *format;
}

// `{"path": ..., "format": ...}`: another journal's file or folder, and the format to read it as;
// without a format (or with null) it is read as the format it shows.
template <typename Run>
Reply with_journal(std::string_view name, const Json& args, Run run) {
    // `run` is called with std::nullopt in one branch and a JournalFormat in the other, so it must
    // accept both types and return a Reply for each. The handlers do so with an `auto` parameter.
    return with_arg(name, args, "path", decode_string, [&](const std::string& path) {
        // `args` is known to be an object here, since with_arg calls this function only after
        // finding `path` in it.
        const auto format = args.find("format");
        if (format == args.end() || format->is_null()) {
            return run(path, std::nullopt);
        }
        // Looks the member up again so that a wrong format is rejected with the usual prefix.
        // `run` is then not called at all, and the format is not guessed from the file instead.
        return with_arg(name, args, "format", decode_journal_format,
                        [&](JournalFormat chosen) { return run(path, chosen); });
    });
}

// Named sets for flags that several rows share. A flag not mentioned in a set stays false.
constexpr CommandProperties long_running{.runs_long = true};
// A tag rewritten across a large diary changes thousands of entries.
constexpr CommandProperties tag_rewrite{.runs_long = true, .writes_entries = true};
constexpr CommandProperties entry_write{.writes_entries = true};

// The daily backup is due at most once a day, and photos left by an edit never saved go before
// anything can refer to a new one.
void after_unlock(AppState& state) {
    // Neither step hands a result back, and this function has no Reply of its own, so the page's
    // answer to unlock says nothing about the backup or the photos.
    start_daily_backup(state);
    collect_unused_photos(state);
}

// Built at compile time, so the handlers capture nothing and get the state as an argument. The
// array's size follows from its rows. Names have to be unique: the search stops at the first
// match, and a second row of the same name would not be reached.
constexpr std::array commands{
    Command{"check_has_master_password",
            [](AppState& state, std::string_view, const Json&) {
                return answer(check_has_master_password(state));
            }},
    Command{"setup_master_password",
            [](AppState& state, std::string_view name, const Json& args) {
                return with_arg(name, args, "password", decode_password,
                                [&](const SecretBytes& password) {
                                    return answer(setup_master_password(state, password));
                                });
            }},
    Command{"unlock",
            [](AppState& state, std::string_view name, const Json& args) {
                // This row alone has a follow-up, after_unlock. It stands beside the handler
                // rather than inside it, so the handler does no more than unlock and answer.
                return with_arg(
                    name, args, "password", decode_password,
                    [&](const SecretBytes& password) { return answer(unlock(state, password)); });
            },
            {.sync_follows = true},
            after_unlock},
    Command{"lock",
            [](AppState& state, std::string_view, const Json&) {
                lock(state);
                return answer_null();
            }},
    Command{"is_unlocked",
            [](AppState& state, std::string_view, const Json&) {
                // is_unlocked gives a plain bool, not a Result, so the JSON literal is written
                // directly and there is no rejection.
                return Reply::resolved(is_unlocked(state) ? "true" : "false");
            }},
    Command{"create_entry",
            [](AppState& state, std::string_view name, const Json& args) {
                return with_arg(name, args, "req", decode_create_request,
                                [&](const CreateDiaryRequest& request) {
                                    return answer(create_entry(state, request));
                                });
            },
            entry_write},
    Command{"get_entries",
            [](AppState& state, std::string_view, const Json&) {
                return answer(get_entries(state));
            }},
    Command{"update_entry",
            [](AppState& state, std::string_view name, const Json& args) {
                return with_arg(name, args, "req", decode_update_request,
                                [&](const UpdateDiaryRequest& request) {
                                    return answer(update_entry(state, request));
                                });
            },
            entry_write},
    Command{"delete_entry",
            [](AppState& state, std::string_view name, const Json& args) {
                return with_arg(name, args, "id", decode_string, [&](const std::string& id) {
                    return answer(delete_entry(state, id));
                });
            },
            entry_write},
    Command{"search_entries",
            [](AppState& state, std::string_view name, const Json& args) {
                return with_arg(name, args, "keyword", decode_string,
                                [&](const std::string& keyword) {
                                    return answer(search_entries(state, keyword));
                                });
            }},
    Command{"get_dashboard",
            [](AppState& state, std::string_view, const Json&) {
                return answer(get_dashboard(state));
            }},
    Command{"get_activity",
            [](AppState& state, std::string_view name, const Json& args) {
                return with_date_range(state, name, args);
            }},
    Command{"get_tag_stats",
            [](AppState& state, std::string_view, const Json&) {
                return answer(get_tag_stats(state));
            }},
    Command{"rename_tag",
            [](AppState& state, std::string_view name, const Json& args) {
                return with_arg(name, args, "from", decode_tag, [&](const std::string& from) {
                    // rename_tag starts only once both tags are decoded, so a wrong `to` leaves
                    // the diary as it was. The keys `from` and `to` hold tags here, but dates in
                    // get_activity.
                    return with_arg(name, args, "to", decode_tag, [&](const std::string& to) {
                        return answer(rename_tag(state, from, to));
                    });
                });
            },
            tag_rewrite},
    Command{"delete_tag",
            [](AppState& state, std::string_view name, const Json& args) {
                return with_arg(name, args, "tag", decode_tag, [&](const std::string& tag) {
                    return answer(delete_tag(state, tag));
                });
            },
            tag_rewrite},
    Command{"get_on_this_day",
            [](AppState& state, std::string_view name, const Json& args) {
                return with_arg(
                    name, args, "date", decode_calendar_date,
                    [&](const std::string& date) { return answer(get_on_this_day(state, date)); });
            }},
    Command{"get_settings",
            [](AppState& state, std::string_view, const Json&) {
                // get_settings returns the settings themselves, so they are wrapped in a Result
                // that has succeeded, which is the form `answer` can take. This command is
                // therefore not rejected here.
                return answer(Result<AppSettings>(get_settings(state)));
            }},
    Command{"save_settings",
            [](AppState& state, std::string_view name, const Json& args) {
                return with_arg(name, args, "settings", decode_settings,
                                [&](const AppSettings& settings) {
                                    return answer(save_settings(state, settings));
                                });
            }},
    Command{"get_templates",
            [](AppState& state, std::string_view, const Json&) {
                return answer(get_templates(state));
            }},
    Command{"save_template",
            [](AppState& state, std::string_view name, const Json& args) {
                return with_arg(name, args, "template", decode_template_request,
                                [&](const TemplateRequest& request) {
                                    return answer(save_template(state, request));
                                });
            },
            entry_write},
    Command{"delete_template",
            [](AppState& state, std::string_view name, const Json& args) {
                return with_arg(name, args, "id", decode_string, [&](const std::string& id) {
                    return answer(delete_template(state, id));
                });
            },
            entry_write},
    Command{"get_habits",
            [](AppState& state, std::string_view, const Json&) {
                return answer(get_habits(state));
            }},
    Command{"save_habits",
            [](AppState& state, std::string_view name, const Json& args) {
                return with_arg(name, args, "habits", decode_habits, [&](const Habits& habits) {
                    return answer(save_habits(state, habits));
                });
            },
            {.reminder_follows = true}},
    Command{"take_due_reminder",
            [](AppState& state, std::string_view, const Json&) {
                return answer(take_due_reminder(state));
            }},
    Command{"get_goal_stats",
            [](AppState& state, std::string_view, const Json&) {
                return answer(get_goal_stats(state));
            }},
    Command{
        "export_data",
        [](AppState& state, std::string_view, const Json&) { return answer(export_data(state)); },
        long_running},
    Command{"wipe_all_data",
            [](AppState& state, std::string_view, const Json&) {
                return answer(wipe_all_data(state));
            }},
    Command{"list_backups",
            [](AppState& state, std::string_view, const Json&) {
                return answer(list_backups(state));
            }},
    Command{
        "create_backup",
        [](AppState& state, std::string_view, const Json&) { return answer(create_backup(state)); },
        long_running},
    Command{"restore_backup",
            [](AppState& state, std::string_view name, const Json& args) {
                // The key `name` is the backup's name, while the parameter `name` is the
                // command's, used in the error texts. The lambda calls its value `backup` to keep
                // the two apart.
                return with_arg(name, args, "name", decode_string, [&](const std::string& backup) {
                    return answer(restore_backup(state, backup));
                });
            },
            long_running},
    Command{"import_data", import, {.runs_long = true, .writes_entries = true}},
    Command{"preview_import",
            [](AppState& state, std::string_view name, const Json& args) {
                // `format` is `auto` because with_journal passes either std::nullopt or a
                // JournalFormat.
                return with_journal(name, args, [&](const std::string& path, auto format) {
                    return answer(preview_import(state, path, format));
                });
            },
            long_running},
    Command{"import_from",
            [](AppState& state, std::string_view name, const Json& args) {
                // Takes the same arguments as preview_import, so the page can send one object to
                // both. Of the two rows only this one is marked as writing entries.
                return with_journal(name, args, [&](const std::string& path, auto format) {
                    return answer(import_from(state, path, format));
                });
            },
            {.runs_long = true, .writes_entries = true}},
    Command{"export_archive",
            [](AppState& state, std::string_view name, const Json& args) {
                return with_arg(name, args, "path", decode_string, [&](const std::string& path) {
                    return answer(export_archive(state, path));
                });
            },
            long_running},
    Command{"export_markdown",
            [](AppState& state, std::string_view name, const Json& args) {
                return with_arg(name, args, "path", decode_string, [&](const std::string& path) {
                    return answer(export_markdown(state, path));
                });
            },
            long_running},
    Command{"get_encryption",
            [](AppState& state, std::string_view, const Json&) {
                return answer(get_encryption(state));
            }},
    Command{"set_encryption",
            [](AppState& state, std::string_view name, const Json& args) {
                return with_arg(name, args, "enabled", decode_bool, [&](bool enabled) {
                    return answer(set_encryption(state, enabled));
                });
            },
            long_running},
    Command{"get_sync",
            [](AppState& state, std::string_view, const Json&) {
                return answer(get_sync(state));
            }},
    Command{"set_sync_folder",
            [](AppState& state, std::string_view name, const Json& args) {
                return with_arg(name, args, "folder", decode_optional_string,
                                [&](const std::optional<std::string>& folder) {
                                    // The member has to be present even to stop syncing, since
                                    // with_arg rejects a missing `folder`. Once it decodes to no
                                    // folder, syncing stops and `password` is not looked at.
                                    if (!folder) {
                                        // The row's flags belong to the command, not to the branch
                                        // taken: stopping also counts as long-running and as
                                        // followed by a sync pass.
                                        return answer(stop_syncing(state));
                                    }
                                    // Only a real folder needs the password, so a missing or wrong
                                    // one is rejected here before set_sync_folder is called, and
                                    // `*folder` is known to hold a value.
                                    return with_arg(name, args, "password", decode_password,
                                                    [&](const SecretBytes& password) {
                                                        return answer(set_sync_folder(
                                                            state, *folder, password));
                                                    });
                                });
            },
            {.runs_long = true, .sync_follows = true}},
    Command{"add_photo", add_photo, long_running},
    Command{"sync_now",
            [](AppState& state, std::string_view, const Json&) { return answer(sync_now(state)); },
            long_running},
};

}  // namespace

// Compares exactly, case included, row by row. The pointer leads into the table itself, which
// lasts as long as the program, so the caller may keep it and must not free it. An unknown name
// gives nullptr, which has to be checked before use.
const Command* find_command(std::string_view name) {
    for (const Command& command : commands) {
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

// An unknown name gives a set with every flag false, so a caller can ask about a name before
// knowing whether it is a command.
CommandProperties properties_of(std::string_view name) {
    const Command* command = find_command(name);
    return command != nullptr ? command->properties : CommandProperties{};
}

}  // namespace quillnest
