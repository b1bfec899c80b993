#pragma once

#include "base/app_error.hpp"

#include <expected>
#include <utility>

namespace quillnest {

// libstdc++ 12 does not warn when a std::expected is dropped; this thin subclass does.
template <typename T, typename E = AppError>
class [[nodiscard]] Result : public std::expected<T, E> {
  public:
    using std::expected<T, E>::expected;

    // NOLINTNEXTLINE(google-explicit-constructor): errors convert like std::unexpected does
    Result(E error) : std::expected<T, E>(std::unexpect, std::move(error)) {}
};

// Early return of a failed Result (or any std::expected), giving the success value otherwise.
// NOTE: __extension__ keeps -Wpedantic quiet about the GNU statement expression.
#define TRY(expression)                                             \
    __extension__({                                                 \
        auto&& try_result_ = (expression);                          \
        if (!try_result_.has_value()) {                             \
            return std::unexpected(std::move(try_result_).error()); \
        }                                                           \
        std::move(try_result_).value();                             \
    })

}  // namespace quillnest
