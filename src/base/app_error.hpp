#pragma once

#include <optional>
#include <string>

namespace quillnest {

// A failure of the SQLite layer: SQLite's own result code where SQLite reported it, and its text.
struct DbError {
    std::optional<int> sqlite_code;
    std::string message;
};

// The one failure type that leaves a command. Each kind has a fixed display text that the
// page shows, and a diagnostic form used only in fatal start-up messages.
class AppError {
  public:
    enum class Kind {
        Crypto,
        Database,
        Serialize,
        MasterPasswordNotSet,
        MasterPasswordWrong,
        AppLocked,
        NotFound,
        BackupNotFound,
        BackupUnreadable,
        ImportFailed,
        SyncFolderUnavailable,
        SyncPasswordWrong,
        SyncDataUnreadable,
        SyncNotEnabled,
        PhotoUnreadable,
        PhotoUnsaved,
        ExportFailed,
    };

    static AppError crypto(std::string text);
    static AppError database(DbError error);
    static AppError serialize(std::string description);
    static AppError master_password_not_set();
    static AppError master_password_wrong();
    static AppError app_locked();
    static AppError not_found(std::string id);
    static AppError backup_not_found(std::string name);
    static AppError backup_unreadable(std::string reason);
    static AppError import_failed(std::string reason);
    static AppError sync_folder_unavailable(std::string reason);
    static AppError sync_password_wrong();
    static AppError sync_data_unreadable(std::string reason);
    static AppError sync_not_enabled();
    static AppError photo_unreadable(std::string reason);
    static AppError photo_unsaved(std::string reason);
    // What could not be done to a photo's file, and the system's words for why.
    static AppError photo_unsaved(const std::string& what, int error_number);
    static AppError export_failed(std::string reason);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] std::string display() const;
    [[nodiscard]] std::string diagnostic() const;

  private:
    AppError(Kind kind, std::string payload, std::optional<int> sqlite_code = std::nullopt);

    Kind m_kind;
    std::string m_payload;
    std::optional<int> m_sqlite_code;
};

}  // namespace quillnest
