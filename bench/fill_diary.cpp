// Prepares a data directory for the whole-process benchmarks: a master password and `count`
// generated entries.
//
//   fill_diary <data directory> <count> <password>

#include "app/dispatch.hpp"
#include "app/startup.hpp"
#include "data_set.hpp"

#include <nlohmann/json.hpp>

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    using namespace quillnest;
    // Wrong usage exits with 2, later reported failures with 1.
    if (argc != 4) {
        std::cerr << "usage: fill_diary <data directory> <count> <password>\n";
        return 2;
    }
    const std::filesystem::path directory = argv[1];
    auto state = open_app_state(directory, current_home_sources());
    if (!state) {
        std::cerr << state.error().message << '\n';
        return 1;
    }
    // Going through JSON escapes quotes and backslashes in the password.
    const std::string args = nlohmann::json{{"password", argv[3]}}.dump();
    const Reply reply = dispatch(**state, "setup_master_password", std::string_view(args));
    if (reply.outcome != Reply::Outcome::Resolved) {
        std::cerr << reply.payload << '\n';
        return 1;
    }
    // Runs once the state is open and the password set, because insert_rows needs the table in
    // place. The count is parsed only here, so text that is not a number is reported after the
    // password has already been stored.
    try {
        bench::insert_rows(directory / database_file_name, bench::make_rows(std::stoul(argv[2])));
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    return 0;
}
