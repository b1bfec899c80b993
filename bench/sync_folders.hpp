#pragma once

#include "commands/app_state.hpp"
#include "sync/sync_store.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace quillnest::bench {

// What the sync benchmarks share: the folders a sync writes, the carrier between two copies of a
// folder, and a file put in place the plainest flushed way.

// The password every bench folder is synced with.
inline constexpr std::string_view sync_password = "一起写日记的文件夹";

std::string folder_args(const std::filesystem::path& folder);
std::filesystem::path sync_root(const std::filesystem::path& folder);
std::filesystem::path device_folder(const std::filesystem::path& folder, const std::string& device);

// The diary's sync settings; it must sync.
SyncConfig config_of(AppState& diary);

// A plain copy of the device's files the other copy lacks, and a removal of those the device has
// removed, as a file-sync tool leaves them.
void carry(const std::filesystem::path& from, const std::filesystem::path& to,
           const std::string& device);

// Written under a temporary name, flushed, renamed, and its folder flushed, with nothing else
// around it: the way every sync file and stored photo is put in place.
void write_flushed(const std::filesystem::path& folder, const std::string& name,
                   std::string_view bytes);

// A whole file read the plainest way: one size query, one read.
std::string read_whole(const std::filesystem::path& path);

}  // namespace quillnest::bench
