#pragma once

#include "data_set.hpp"

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace quillnest::bench {

// The SQLite C API with nothing of the program around it: the floor the commands are measured
// against. Failures throw, which ends the benchmark run.
class RawConnection {
  public:
    // Opens with the connection settings the program uses: write-ahead logging, foreign keys.
    explicit RawConnection(const std::filesystem::path& path);

    void execute(const char* sql);
    [[nodiscard]] sqlite3* get() const { return m_connection.get(); }

  private:
    struct Closer {
        void operator()(sqlite3* connection) const { sqlite3_close_v2(connection); }
    };
    std::unique_ptr<sqlite3, Closer> m_connection;
};

class RawStatement {
  public:
    RawStatement(const RawConnection& connection, std::string_view sql);

    void bind_text(int index, std::string_view value);
    void bind_row(const Row& row);
    // Steps once: true while a row is ready.
    bool step();
    // Steps to the end, for statements that return nothing.
    void run();
    void reset();
    [[nodiscard]] std::string text(int column) const;
    [[nodiscard]] long long integer(int column) const;

  private:
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
    };
    sqlite3* m_connection;
    std::unique_ptr<sqlite3_stmt, Finalizer> m_statement;
};

// Every row of an entry query read into strings, as the cheapest reader would.
std::vector<Row> read_rows(RawStatement& query);

// Copies the whole database of `source` into a new file at `target` with the online backup API
// in one step, the target opened with SQLite's default settings: the cheapest consistent copy.
void backup_file(const RawConnection& source, const std::filesystem::path& target);

}  // namespace quillnest::bench
