#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quillnest {

enum class BackupKind { Auto, Manual, BeforeRestore };

// "auto", "manual" or "before_restore", as names and answers spell the kind.
std::string_view kind_text(BackupKind kind);

// The name of a backup file, quillnest-YYYYMMDD-HHMMSS-KIND.db, with -N before ".db" for the
// N-th backup of one kind within one second (N from 2). The time is UTC.
struct BackupName {
    // Far more backups of one kind in one second than any person or clock makes.
    static constexpr int max_sequence = 9999;

    std::chrono::sys_seconds created;
    BackupKind kind = BackupKind::Manual;
    int sequence = 1;

    // The name of exactly this form, or nothing: other files in the folder are not backups.
    static std::optional<BackupName> parse(std::string_view text);

    [[nodiscard]] std::string text() const;

    // Newest first: by time, then by sequence within the second.
    [[nodiscard]] bool newer_than(const BackupName& other) const;
};

// The time as "YYYYMMDD-HHMMSS", as backup names and set-aside damaged files carry it.
std::string compact_utc(std::chrono::sys_seconds instant);

}  // namespace quillnest
