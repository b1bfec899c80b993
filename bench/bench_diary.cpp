/*
 * Prepares what a measurement runs against: a temporary directory and, inside it, diaries that are
 * already set up and filled. A diary gets its master password through `dispatch`, as a command,
 * while its rows go straight into the file through `insert_rows`. Failures on the way throw, so
 * nothing is measured on a half-made diary.
 */
#include "bench_diary.hpp"

#include "db/database.hpp"

#include <cstdlib>
#include <stdexcept>

namespace quillnest::bench {

Workspace::Workspace() {
    std::string pattern = std::filesystem::temp_directory_path() / "quillnest-bench-XXXXXX";
    // mkdtemp replaces the X's in place, so the string holds the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary directory");
    }
    m_path = pattern;
}

Workspace::~Workspace() {
    // With an error_code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path Workspace::diary(const std::string& name) const {
    std::filesystem::create_directories(m_path / name);
    return m_path / name / "quillnest.db";
}

std::string checked(Reply reply) {
    if (reply.outcome != Reply::Outcome::Resolved) {
        throw std::runtime_error("command refused: " + reply.payload);
    }
    return std::move(reply.payload);
}

std::unique_ptr<AppState> open_diary(const std::filesystem::path& path,
                                     const std::vector<Row>& rows, Argon2Cost cost) {
    auto database = Database::open(path);
    if (!database) {
        throw std::runtime_error("cannot open the bench database");
    }
    auto state =
        std::make_unique<AppState>(std::move(*database), std::make_shared<BenchClock>(), cost);
    checked(dispatch(*state, "setup_master_password", std::string_view(password_args)));
    insert_rows(path, rows);
    return state;
}

}  // namespace quillnest::bench
