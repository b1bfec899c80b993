#pragma once

// Who the application is. Compiled in; nothing here is read at run time.
namespace quillnest::identity {

inline constexpr const char* product_name = "Inkmoss";
inline constexpr const char* version = "1.0.0";
inline constexpr const char* app_identifier = "cn.tessaloft.quillnest";
inline constexpr const char* package_name = "quillnest";
inline constexpr const char* author = "Corvalee";
inline constexpr const char* description = "Inkmoss - 每日记录支持全文搜索";

}  // namespace quillnest::identity
