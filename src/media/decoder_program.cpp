/*
 * Follows /proc/self/exe to the running program's folder and returns the first of two places
 * relative to it that holds the decoder.
 */
#include "media/decoder_program.hpp"

#include <array>
#include <system_error>

namespace quillnest {

namespace fs = std::filesystem;

fs::path installed_decoder_program() {
    constexpr const char* name = "quillnest-photo-decoder";
    std::error_code error;
    const fs::path folder = fs::read_symlink("/proc/self/exe", error).parent_path();
    const std::array candidates{folder / name, folder / ".." / "libexec" / "quillnest" / name};
    for (const fs::path& candidate : candidates) {
        if (fs::is_regular_file(candidate, error)) {
            return candidate;
        }
    }
    // Reached with neither file present, so a returned path does not promise that the program
    // exists.
    return candidates.back();
}

}  // namespace quillnest
