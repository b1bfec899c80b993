#pragma once

#include "commands/data_key_slot.hpp"
#include "db/database.hpp"

namespace quillnest {

// The state every command borrows: the one database connection and the data-key slot. It is
// created once at start-up and lives until the process ends.
struct AppState {
    explicit AppState(Database database) : db(std::move(database)) {}

    Database db;
    DataKeySlot data_key;
};

}  // namespace quillnest
