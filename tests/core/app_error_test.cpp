/*
 * Pins the two texts an AppError gives: display, a Chinese label followed by the detail if there
 * is one, and diagnostic, the name of the kind with its detail in quotes. Both are compared for
 * each row of one table, so a changed wording fails here.
 */
#include "base/app_error.hpp"

#include <gtest/gtest.h>

namespace quillnest {
namespace {

TEST(AppError, DisplayTextsAndDiagnosticsOfEveryKind) {
    struct Case {
        AppError error;
        const char* display;
        // A quote inside the detail is escaped here, so a"b is written a\"b, while display keeps
        // it as given. A database error with a code appears as SqliteFailure with code and
        // message, one without a code as the quoted message alone; display leaves the code out.
        // Kinds without a detail give the bare name.
        const char* diagnostic;
    };
    // clang-format off
    const Case cases[] = {
        {AppError::crypto("密钥派生失败: bad salt"), "加密错误: 密钥派生失败: bad salt",   R"(Crypto("密钥派生失败: bad salt"))"},
        {AppError::database({14, "unable to open database file"}),
                                                   "数据库错误: unable to open database file",
                                                   R"(Database(SqliteFailure { code: 14, message: "unable to open database file" }))"},
        {AppError::database({std::nullopt, "Invalid column type Null at index: 1, name: title"}),
                                                   "数据库错误: Invalid column type Null at index: 1, name: title",
                                                   R"(Database("Invalid column type Null at index: 1, name: title"))"},
        {AppError::serialize("invalid UTF-8"),     "序列化错误: invalid UTF-8",             R"(Serialize("invalid UTF-8"))"},
        {AppError::master_password_not_set(),      "主密码未设置",                          "MasterPasswordNotSet"},
        {AppError::master_password_wrong(),        "主密码错误",                            "MasterPasswordWrong"},
        {AppError::app_locked(),                   "应用已锁定",                            "AppLocked"},
        {AppError::not_found("a\"b"),              "未找到记录: a\"b",                      R"(NotFound("a\"b"))"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        EXPECT_EQ(c.error.display(), c.display);
        EXPECT_EQ(c.error.diagnostic(), c.diagnostic);
    }
}

}  // namespace
}  // namespace quillnest
