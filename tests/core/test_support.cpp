/*
 * Runs the program inside the test process on a database in a temporary folder. TestApp owns the
 * folder and the open state and passes commands to dispatch; TestDiary adds a password and turns
 * replies into JSON or refusal text. Beside that, short-lived SQLite connections of their own read
 * and change the same file, so tests can see what is really stored. Whatever replaces or reopens
 * the database has to drop the state first.
 */
#include "test_support.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace quillnest {

// GoogleTest finds this through the argument's namespace, so it has to stay in the one where Reply
// is declared.
void PrintTo(const Reply& reply, std::ostream* out) {
    *out << (reply.outcome == Reply::Outcome::Resolved ? "resolved " : "rejected ")
         << reply.payload;
}

}  // namespace quillnest

namespace quillnest::testing {

Result<std::vector<DiaryEntry>> read_entries(Database& database) {
    std::vector<DiaryEntry> entries;
    // The tests that list rows this way use plain diaries, which need no key.
    TRY(database.get_entries(
        DataKey{}, [&](const DiaryEntryView& row) { entries.push_back(owned_entry(row)); }));
    return entries;
}

TempDir::TempDir(const std::filesystem::path& parent) {
    // mkdtemp writes the final name over the six X's, so it needs a buffer of its own that it may
    // change.
    std::string pattern = parent / "quillnest-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::filesystem::filesystem_error("mkdtemp",
                                                std::error_code(errno, std::generic_category()));
    }
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The overload with an error code does not throw for a failed removal; an exception leaving a
    // destructor would end the whole test run.
    std::filesystem::remove_all(m_path, ignored);
}

std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    // Stream buffer iterators take every byte, white space included. A file that cannot be opened
    // reads as an empty string.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string random_bytes(std::size_t size, unsigned seed) {
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(std::uniform_int_distribution(0, 255)(random));
    }
    return bytes;
}

TestApp::TestApp(Argon2Cost cost, const std::filesystem::path& parent)
    : m_dir(parent), m_cost(cost) {
    restart();
}

std::filesystem::path TestApp::database_path() const {
    return m_dir.path() / "quillnest.db";
}

void TestApp::replace_database(const std::filesystem::path& source) {
    // Closes the database before its files are taken away.
    m_state.reset();
    // The empty suffix is the database itself, which copy_file would refuse to overwrite. A
    // write-ahead log left from the old database must not meet the new file. Removing a file that
    // is not there is no error.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(database_path().string() + suffix);
    }
    std::filesystem::copy_file(source, database_path());
    restart();
}

void TestApp::restart() {
    // The old state goes before the file is opened again, as at a real restart. If opening fails,
    // m_state stays null and no command may be called.
    m_state.reset();
    auto database = Database::open(database_path());
    if (!database) {
        throw std::runtime_error(database.error().display());
    }
    m_state = std::make_unique<AppState>(std::move(*database), m_clock, m_cost);
    // The tests run from their own folder, where the installed program would not be found.
    m_state->photo_decoder = PhotoDecoder(QUILLNEST_PHOTO_DECODER);
}

Reply TestApp::call(std::string_view name, const nlohmann::json& args) {
    return dispatch(*m_state, name, args);
}

namespace {

// A second connection to the same file, as another program would open it.
struct RawConnection {
    explicit RawConnection(const std::filesystem::path& path,
                           int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) {
        if (sqlite3_open_v2(path.c_str(), &handle, flags, nullptr) != SQLITE_OK) {
            // SQLite usually hands out a handle even when opening fails; it holds the message and
            // must still be closed. The text is copied first because closing frees it, and the
            // destructor does not run for a constructor that throws.
            const std::string message = sqlite3_errmsg(handle);
            sqlite3_close(handle);
            handle = nullptr;
            throw std::runtime_error(message);
        }
    }
    // One object owns the handle; a copy would close it twice.
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    RawConnection(RawConnection&&) = delete;
    RawConnection& operator=(RawConnection&&) = delete;
    ~RawConnection() { sqlite3_close(handle); }

    sqlite3* handle = nullptr;
};

// Each row becomes one string with "|" between columns: 1, null and "a" give "1|NULL|a". Only the
// first statement of the query is run.
std::vector<std::string> query_rows(const RawConnection& connection, const char* query) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection.handle, query, -1, &statement, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(connection.handle));
    }
    std::vector<std::string> result;
    int stepped = SQLITE_ROW;
    while ((stepped = sqlite3_step(statement)) == SQLITE_ROW) {
        std::string row;
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            if (column > 0) {
                row += '|';
            }
            // The pointer is good only until the next step, so the text is appended at once.
            const auto* text = sqlite3_column_text(statement, column);
            row += text == nullptr ? "NULL" : reinterpret_cast<const char*>(text);
        }
        result.push_back(std::move(row));
    }
    // Finalized before the check so that a failed step does not leak the statement; the message is
    // then made from the saved code.
    sqlite3_finalize(statement);
    if (stepped != SQLITE_DONE) {
        throw std::runtime_error(sqlite3_errstr(stepped));
    }
    return result;
}

}  // namespace

void TestApp::sql(const char* statements) {
    const RawConnection connection(database_path());
    char* message = nullptr;
    if (sqlite3_exec(connection.handle, statements, nullptr, nullptr, &message) != SQLITE_OK) {
        // SQLite allocated the message, so it is copied and then given back with sqlite3_free
        // before the throw.
        const std::string text = message;
        sqlite3_free(message);
        throw std::runtime_error(text);
    }
}

std::vector<std::string> TestApp::rows(const char* query) {
    // The unnamed connection lives until the query has finished and is closed before the rows are
    // returned.
    return query_rows(RawConnection(database_path()), query);
}

std::vector<std::string> file_rows(const std::filesystem::path& path, const char* query) {
    // Read-only, so a missing file is an error and is not created.
    return query_rows(RawConnection(path, SQLITE_OPEN_READONLY), query);
}

void open_for_writing(const std::filesystem::path& path) {
    // SQLite puts off reading a file until a statement needs it, so a query is run and its answer
    // dropped.
    query_rows(RawConnection(path, SQLITE_OPEN_READWRITE), "SELECT COUNT(*) FROM sqlite_master");
}

Reply resolved(std::string_view json) {
    return Reply::resolved(std::string(json));
}

Reply rejected(std::string_view text) {
    return Reply::rejected(std::string(text));
}

TestDiary::TestDiary() {
    // Leaves the diary unlocked; tests that lock it open it again with this password.
    ok("setup_master_password", {{"password", "pw"}});
}

nlohmann::json TestDiary::ok(std::string_view command, const nlohmann::json& args) {
    const Reply reply = app.call(command, args);
    EXPECT_EQ(reply.outcome, Reply::Outcome::Resolved) << command << ": " << reply.payload;
    // A failed expectation does not stop the test, so a rejected reply gives null: its payload is
    // plain text that the parser could throw on.
    return reply.outcome == Reply::Outcome::Resolved ? nlohmann::json::parse(reply.payload)
                                                     : nlohmann::json();
}

std::string TestDiary::refused(std::string_view command, const nlohmann::json& args) {
    const Reply reply = app.call(command, args);
    EXPECT_EQ(reply.outcome, Reply::Outcome::Rejected) << command << ": " << reply.payload;
    return reply.payload;
}

}  // namespace quillnest::testing
