/*
 * Lays out the paths inside a sync folder, mirrors one device's files between two copies of it,
 * and reads and writes files with plain system calls. Paths build on each other, from sync root to
 * device folder, and carrying works on the device folder alone, so callers must copy `diary.json`
 * from the root themselves. A step that fails throws, so a measured pass cannot go on with partial
 * data.
 */
#include "sync_folders.hpp"

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace quillnest::bench {

namespace fs = std::filesystem;
using Json = nlohmann::json;

std::string folder_args(const fs::path& folder) {
    return Json{{"folder", folder.string()}, {"password", sync_password}}.dump();
}

fs::path sync_root(const fs::path& folder) {
    return folder / "quillnest-sync";
}

fs::path device_folder(const fs::path& folder, const std::string& device) {
    return sync_root(folder) / "devices" / device;
}

SyncConfig config_of(AppState& diary) {
    auto connection = diary.db.lock();
    auto config = sync_store::read_config(connection);
    if (!config) {
        throw std::runtime_error("the bench diary does not sync");
    }
    return std::move(*config);
}

void carry(const fs::path& from, const fs::path& to, const std::string& device) {
    const fs::path source = device_folder(from, device);
    const fs::path target = device_folder(to, device);
    fs::create_directories(target);
    for (const auto& item : fs::directory_iterator(source)) {
        const fs::path copy = target / item.path().filename();
        // A name already present is taken as the same content, so a file rewritten under its old
        // name would not be carried.
        if (!fs::exists(copy)) {
            fs::copy_file(item.path(), copy);
        }
    }
    // Names are gathered first, because removing files during the walk leaves it unspecified
    // whether the iterator still sees them.
    std::vector<fs::path> gone;
    for (const auto& item : fs::directory_iterator(target)) {
        if (!fs::exists(source / item.path().filename())) {
            gone.push_back(item.path());
        }
    }
    for (const fs::path& file : gone) {
        fs::remove(file);
    }
}

void write_flushed(const fs::path& folder, const std::string& name, std::string_view bytes) {
    // The temporary sits in the target folder so that the rename stays within one filesystem and
    // replaces the name in one step.
    const fs::path temporary = folder / ("." + name + ".tmp");
    const int descriptor =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    bool done =
        descriptor >= 0 &&
        ::write(descriptor, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
        ::fsync(descriptor) == 0;
    if (descriptor >= 0) {
        // The close comes first in the condition so that it runs even after a failed write or
        // flush.
        done = ::close(descriptor) == 0 && done;
    }
    done = done && ::rename(temporary.c_str(), (folder / name).c_str()) == 0;
    // Flushing the folder makes the new name itself durable; -1 carries an earlier failure through
    // to the throw.
    const int directory = done ? ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    done = directory >= 0 && ::fsync(directory) == 0;
    if (directory >= 0) {
        ::close(directory);
    }
    if (!done) {
        throw std::runtime_error("cannot write " + (folder / name).string());
    }
}

std::string read_whole(const fs::path& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        throw std::runtime_error("cannot open " + path.string());
    }
    struct stat status{};
    std::string bytes;
    bool read_all = ::fstat(descriptor, &status) == 0;
    if (read_all) {
        bytes.resize(static_cast<std::size_t>(status.st_size));
        std::size_t done = 0;
        while (read_all && done < bytes.size()) {
            const ssize_t step = ::read(descriptor, bytes.data() + done, bytes.size() - done);
            // A read of 0 before the queried size is reached means the file shrank, and counts as
            // a failure.
            read_all = step > 0;
            done += read_all ? static_cast<std::size_t>(step) : 0;
        }
    }
    ::close(descriptor);
    if (!read_all) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return bytes;
}

}  // namespace quillnest::bench
