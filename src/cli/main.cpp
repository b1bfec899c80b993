/*
 * Runs the diary as a command-line process: it reads the arguments, then either restores a backup
 * and exits or opens the application state and answers JSON lines from standard input until that
 * ends. Answers go to standard output, while start-up errors and the typing hint go to standard
 * error, so that a program reading the answers does not meet them. The exit status is 0 on
 * success, 1 when recovery or opening fails and 2 for bad arguments.
 */
#include "app/recover.hpp"
#include "app/startup.hpp"
#include "base/private_memory.hpp"
#include "cli/json_lines.hpp"
#include "identity.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <span>
#include <string_view>

namespace {

constexpr std::string_view usage = R"(用法: quillnest-cli [--data-dir 目录] [--recover]

Inkmoss 日记的命令行入口: 从标准输入逐行读取 JSON 命令, 每行输出一行 JSON 回答。
  输入:  {"cmd": "<命令>", "args": {...}}      (args 可省略)
  输出:  {"ok": <结果>}  或  {"err": "<错误信息>"}

每个新进程都从锁定状态开始, 与桌面应用相同。

选项:
  --data-dir 目录   使用此目录中的 quillnest.db, 代替默认的应用数据目录
                    ($XDG_DATA_HOME/cn.tessaloft.quillnest 或
                     ~/.local/share/cn.tessaloft.quillnest)
  --recover         日记数据库损坏或丢失时, 把它移到一旁 (quillnest.db.damaged-时间),
                    换上 backups/ 中最新的完好备份, 然后退出
  --help            显示此帮助并退出
  --version         显示版本并退出

命令: check_has_master_password, setup_master_password {password},
      unlock {password}, lock, is_unlocked, create_entry {req}, get_entries,
      update_entry {req}, delete_entry {id}, search_entries {keyword},
      get_dashboard, get_settings, save_settings {settings}, export_data,
      wipe_all_data, list_backups, create_backup, restore_backup {name},
      import_data {json}

示例:
  echo '{"cmd":"check_has_master_password"}' | quillnest-cli
)";

// An unset `data_dir` means none was given and is passed on as such; once parsing ends in
// Continue, a set one is not empty.
struct Options {
    std::optional<std::filesystem::path> data_dir;
    bool recover = false;
};

enum class Exit { Continue, Success, Usage };

// Reads the arguments from left to right and stops at the first that settles the outcome, so
// `--recover --help` prints the help and recovers nothing. A repeated --data-dir overrides the
// earlier one.
Exit parse_options(std::span<char*> arguments, Options& options) {
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            std::cout << usage;
            return Exit::Success;
        }
        if (argument == "--version") {
            std::cout << "quillnest-cli " << quillnest::identity::version << " ("
                      << quillnest::identity::product_name << ")\n";
            return Exit::Success;
        }
        if (argument == "--recover") {
            options.recover = true;
            continue;
        }
        if (argument == "--data-dir") {
            if (i + 1 == arguments.size()) {
                std::cerr << "quillnest-cli: --data-dir 需要一个目录\n";
                return Exit::Usage;
            }
            // Takes the next argument whatever it looks like and steps past it: `--data-dir
            // --recover` names a folder called --recover.
            options.data_dir = arguments[++i];
        } else if (argument.starts_with("--data-dir=")) {
            options.data_dir = argument.substr(std::string_view("--data-dir=").size());
        } else {
            std::cerr << "quillnest-cli: 无法识别的参数: " << argument << "\n"
                      << "用 --help 查看用法。\n";
            return Exit::Usage;
        }
        // Reached only from the two --data-dir branches, so the optional holds a value here. It
        // catches `--data-dir=` and an empty quoted argument.
        if (options.data_dir->empty()) {
            std::cerr << "quillnest-cli: --data-dir 需要一个非空的目录\n";
            return Exit::Usage;
        }
    }
    return Exit::Continue;
}

// Puts the newest readable backup in place of a diary that is damaged or gone.
int recover(const Options& options) {
    auto data_dir =
        quillnest::resolve_data_dir(options.data_dir, quillnest::current_home_sources());
    if (!data_dir) {
        std::cerr << data_dir.error() << '\n';
        return 1;
    }
    // A diary that needs no recovery counts as success and is left alone, so its entries are not
    // swapped for an older backup.
    if (!quillnest::diary_needs_recovery(*data_dir)) {
        std::cout << "日记数据库完好, 无需恢复: "
                  << (*data_dir / quillnest::database_file_name).string() << '\n';
        return 0;
    }
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    auto done = quillnest::recover_from_backup(*data_dir, now);
    if (!done) {
        std::cerr << "quillnest-cli: 无法恢复: " << done.error() << '\n';
        return 1;
    }
    for (const std::string& line : *done) {
        std::cout << line << '\n';
    }
    std::cout << "恢复完成。启动后请输入该备份的主密码。\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    quillnest::keep_memory_private();
    Options options;
    switch (parse_options(std::span(argv, static_cast<std::size_t>(argc)), options)) {
        case Exit::Success:
            return 0;
        case Exit::Usage:
            return 2;
        case Exit::Continue:
            break;
    }

    // Comes before open_app_state, which may refuse the very diary that is to be recovered.
    if (options.recover) {
        return recover(options);
    }

    auto state = quillnest::open_app_state(options.data_dir, quillnest::current_home_sources());
    if (!state) {
        std::cerr << state.error().message << '\n';
        if (const auto& data_dir = state.error().data_dir) {
            const auto backup = quillnest::newest_readable_backup(*data_dir);
            // Repeats the given folder, so that the suggested command acts on the same diary.
            const std::string command =
                options.data_dir
                    ? "quillnest-cli --data-dir " + options.data_dir->string() + " --recover"
                    : "quillnest-cli --recover";
            std::cerr << (backup ? "有可用的备份 " + backup->text() + ", 可运行 " + command +
                                       " 从备份恢复"
                                 : quillnest::data_dir_line(*data_dir))
                      << '\n';
        }
        return 1;
    }
    if (isatty(STDIN_FILENO) != 0) {
        std::cerr << "Inkmoss " << quillnest::identity::version
                  << " 命令行: 每行输入一条 JSON 命令, 例如 {\"cmd\":\"is_unlocked\"}; "
                     "Ctrl+D 结束。\n";
    }
    // Lets the streams buffer apart from C stdio, before serve reads its first line; serve flushes
    // after each answer, so a waiting program still gets it at once.
    std::ios::sync_with_stdio(false);
    // Commands answered with an error do not change the exit status.
    quillnest::cli::serve(**state, std::cin, std::cout);
    return 0;
}
