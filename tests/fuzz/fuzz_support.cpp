/*
 * Builds one application state on first use and hands the same one to each later caller, so what
 * one input changes, the next one sees. A function-local static owns the state and its temporary
 * directory, and removes both at a normal exit; an abort skips that.
 */
#include "fuzz_support.hpp"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace quillnest::fuzz {

namespace {

// A database in a fresh temporary directory, removed when the fuzzer exits.
struct Scratch {
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillnest-fuzz-XXXXXX");
        // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp");
        }
        directory = pattern;
        auto database = Database::open(directory / "quillnest.db");
        if (!database) {
            throw std::runtime_error(database.error().display());
        }
        state = std::make_unique<AppState>(std::move(*database), std::make_shared<SystemClock>(),
                                           Argon2Cost{.memory_kib = 8, .passes = 1, .lanes = 1});
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    Scratch(Scratch&&) = delete;
    Scratch& operator=(Scratch&&) = delete;
    ~Scratch() {
        // The state owns the database, so it must go before the directory under it is removed.
        state.reset();
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }

    std::filesystem::path directory;
    std::unique_ptr<AppState> state;
};

}  // namespace

AppState& shared_state() {
    static Scratch scratch;
    return *scratch.state;
}

}  // namespace quillnest::fuzz
