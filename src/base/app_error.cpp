/*
 * Builds the application's errors and turns them into text. Named factories pair a kind with its
 * payload, and the private-looking details such as the SQLite code travel along until one of two
 * methods formats them. One gives a Chinese message with the payload after a fixed prefix; the
 * other names the kind in English and quotes the payload. Both switch over the kind without a
 * default, so a new kind needs a factory and a case in each switch.
 */
#include "base/app_error.hpp"

#include <string_view>
#include <system_error>
#include <utility>

namespace quillnest {

namespace {

// Quotes a payload for the diagnostic form, so that its start and end are visible.
std::string quoted(std::string_view text) {
    // The text a"b comes out as "a\"b", and a backslash is doubled. Other characters, line breaks
    // included, are copied unchanged. Going byte by byte is fine for UTF-8, where no byte of a
    // multi-byte character equals a quote or a backslash.
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + '"';
}

}  // namespace

// The factories return braced lists, which compiles only while this constructor is not explicit.
AppError::AppError(Kind kind, std::string payload, std::optional<int> sqlite_code)
    : m_kind(kind), m_payload(std::move(payload)), m_sqlite_code(sqlite_code) {}

AppError AppError::crypto(std::string text) {
    return {Kind::Crypto, std::move(text)};
}

// The one factory here that passes on an SQLite code, which changes the form diagnostic gives.
// Moving the message out leaves the code of the same error intact.
AppError AppError::database(DbError error) {
    return {Kind::Database, std::move(error.message), error.sqlite_code};
}

AppError AppError::serialize(std::string description) {
    return {Kind::Serialize, std::move(description)};
}

// The payload stays empty for kinds whose name says it all, and neither text form prints it.
AppError AppError::master_password_not_set() {
    return {Kind::MasterPasswordNotSet, {}};
}

AppError AppError::master_password_wrong() {
    return {Kind::MasterPasswordWrong, {}};
}

AppError AppError::app_locked() {
    return {Kind::AppLocked, {}};
}

// The payload is the bare id, as display puts its own words in front of it.
AppError AppError::not_found(std::string id) {
    return {Kind::NotFound, std::move(id)};
}

AppError AppError::backup_not_found(std::string name) {
    return {Kind::BackupNotFound, std::move(name)};
}

AppError AppError::backup_unreadable(std::string reason) {
    return {Kind::BackupUnreadable, std::move(reason)};
}

// The reason need only say what went wrong, since display already begins with the statement that
// the import failed.
AppError AppError::import_failed(std::string reason) {
    return {Kind::ImportFailed, std::move(reason)};
}

AppError AppError::sync_folder_unavailable(std::string reason) {
    return {Kind::SyncFolderUnavailable, std::move(reason)};
}

AppError AppError::sync_password_wrong() {
    return {Kind::SyncPasswordWrong, {}};
}

AppError AppError::sync_data_unreadable(std::string reason) {
    return {Kind::SyncDataUnreadable, std::move(reason)};
}

AppError AppError::sync_not_enabled() {
    return {Kind::SyncNotEnabled, {}};
}

AppError AppError::photo_unreadable(std::string reason) {
    return {Kind::PhotoUnreadable, std::move(reason)};
}

AppError AppError::photo_unsaved(std::string reason) {
    return {Kind::PhotoUnsaved, std::move(reason)};
}

// For failed system calls: the number is an errno value, which generic_category turns into words.
// On Linux "x" with ENOENT gives the payload "x: No such file or directory". Callers have to save
// errno before any clean-up call can change it.
AppError AppError::photo_unsaved(const std::string& what, int error_number) {
    return photo_unsaved(what + ": " + std::generic_category().message(error_number));
}

AppError AppError::export_failed(std::string reason) {
    return {Kind::ExportFailed, std::move(reason)};
}

// Payloads are appended as they are, without quoting, so the text reads as one sentence. Kinds
// without a payload return a fixed text.
std::string AppError::display() const {
    switch (m_kind) {
        case Kind::Crypto:
            return "加密错误: " + m_payload;
        case Kind::Database:
            return "数据库错误: " + m_payload;
        case Kind::Serialize:
            return "序列化错误: " + m_payload;
        case Kind::MasterPasswordNotSet:
            return "主密码未设置";
        case Kind::MasterPasswordWrong:
            return "主密码错误";
        case Kind::AppLocked:
            return "应用已锁定";
        case Kind::NotFound:
            return "未找到记录: " + m_payload;
        case Kind::BackupNotFound:
            return "未找到备份: " + m_payload;
        case Kind::BackupUnreadable:
            return "备份文件无法读取: " + m_payload;
        case Kind::ImportFailed:
            return "导入失败: " + m_payload;
        case Kind::SyncFolderUnavailable:
            return "同步文件夹不可用: " + m_payload;
        case Kind::SyncPasswordWrong:
            return "同步密码错误";
        case Kind::SyncDataUnreadable:
            return "同步数据无法读取: " + m_payload;
        case Kind::SyncNotEnabled:
            return "同步未开启";
        case Kind::PhotoUnreadable:
            return "图片无法读取: " + m_payload;
        case Kind::PhotoUnsaved:
            return "图片无法保存: " + m_payload;
        case Kind::ExportFailed:
            return "导出失败: " + m_payload;
    }
    // Getting here is undefined behaviour, not a fallback text: each kind that can be constructed
    // must return from a case above.
    std::unreachable();
}

std::string AppError::diagnostic() const {
    switch (m_kind) {
        case Kind::Crypto:
            return "Crypto(" + quoted(m_payload) + ")";
        case Kind::Database:
            // With code 5 and the message "database is locked" this gives Database(SqliteFailure {
            // code: 5, message: "database is locked" }). An error without a code falls through to
            // the plain quoted form, so the two can be told apart.
            if (m_sqlite_code) {
                return "Database(SqliteFailure { code: " + std::to_string(*m_sqlite_code) +
                       ", message: " + quoted(m_payload) + " })";
            }
            return "Database(" + quoted(m_payload) + ")";
        case Kind::Serialize:
            return "Serialize(" + quoted(m_payload) + ")";
        // Kinds without a payload are written without parentheses, which sets them apart from a
        // kind whose payload happens to be empty, as in NotFound("").
        case Kind::MasterPasswordNotSet:
            return "MasterPasswordNotSet";
        case Kind::MasterPasswordWrong:
            return "MasterPasswordWrong";
        case Kind::AppLocked:
            return "AppLocked";
        case Kind::NotFound:
            return "NotFound(" + quoted(m_payload) + ")";
        case Kind::BackupNotFound:
            return "BackupNotFound(" + quoted(m_payload) + ")";
        case Kind::BackupUnreadable:
            return "BackupUnreadable(" + quoted(m_payload) + ")";
        case Kind::ImportFailed:
            return "ImportFailed(" + quoted(m_payload) + ")";
        case Kind::SyncFolderUnavailable:
            return "SyncFolderUnavailable(" + quoted(m_payload) + ")";
        case Kind::SyncPasswordWrong:
            return "SyncPasswordWrong";
        case Kind::SyncDataUnreadable:
            return "SyncDataUnreadable(" + quoted(m_payload) + ")";
        case Kind::SyncNotEnabled:
            return "SyncNotEnabled";
        case Kind::PhotoUnreadable:
            return "PhotoUnreadable(" + quoted(m_payload) + ")";
        case Kind::PhotoUnsaved:
            return "PhotoUnsaved(" + quoted(m_payload) + ")";
        case Kind::ExportFailed:
            return "ExportFailed(" + quoted(m_payload) + ")";
    }
    // The same rule as in display holds here, so a kind added there needs its case in this switch
    // too.
    std::unreachable();
}

}  // namespace quillnest
