#pragma once

#include "base/result.hpp"
#include "media/decoded_photo.hpp"

#include <chrono>
#include <filesystem>
#include <string_view>

namespace quillnest {

// Runs the decoder program as a child process for each photo: whatever the file does to the
// decoder (a crash, a hang, memory or time used up) ends the child, and the answer says the
// photo could not be read.
class PhotoDecoder {
  public:
    static constexpr std::chrono::seconds default_wall_time{60};

    explicit PhotoDecoder(std::filesystem::path program,
                          std::chrono::milliseconds wall_time = default_wall_time)
        : m_program(std::move(program)), m_wall_time(wall_time) {}

    // The photo in the file at `path`, which the child reads through a descriptor this process
    // opened, so that the child needs no access to the file system.
    [[nodiscard]] Result<DecodedPhoto> decode_file(const std::filesystem::path& path) const;
    // The photo in these bytes (pasted or dropped on the page).
    [[nodiscard]] Result<DecodedPhoto> decode_bytes(std::string_view bytes) const;

  private:
    [[nodiscard]] Result<DecodedPhoto> run(int input) const;

    std::filesystem::path m_program;
    std::chrono::milliseconds m_wall_time;
};

}  // namespace quillnest
