// The login entry that starts the app hidden for the daily reminder: where it goes, how it names
// the program, and that it is written and removed whole.

#include "app/autostart.hpp"

#include "test_support.hpp"

#include <gtest/gtest.h>

namespace quillnest::testing {
namespace {

TEST(Autostart, GoesBesideTheAppsConfigurationAndQuotesTheProgramAsDesktopEntriesDo) {
    EXPECT_EQ(autostart_file(
                  {.xdg_data_home = std::nullopt, .home = "/home/me", .passwd_home = std::nullopt}),
              std::filesystem::path("/home/me/.config/autostart/cn.tessaloft.quillnest.desktop"));
    EXPECT_EQ(autostart_file({.xdg_data_home = std::nullopt,
                              .home = "/home/me",
                              .passwd_home = std::nullopt,
                              .xdg_config_home = "/cfg"}),
              std::filesystem::path("/cfg/autostart/cn.tessaloft.quillnest.desktop"));
    EXPECT_FALSE(autostart_file({}).has_value());

    EXPECT_EQ(autostart_entry("/usr/bin/quillnest"),
              "[Desktop Entry]\nType=Application\nName=Inkmoss\nComment=在后台等待每日提醒\n"
              "Exec=\"/usr/bin/quillnest\" --background\nIcon=cn.tessaloft.quillnest\n"
              "NoDisplay=true\nX-GNOME-Autostart-enabled=true\n");
    const std::string entry = autostart_entry(R"(/opt/my apps/$HOME/50%/"q"/a\b/quillnest)");
    EXPECT_NE(
        entry.find(R"(Exec="/opt/my apps/\\$HOME/50%%/\\"q\\"/a\\\\b/quillnest" --background)"),
        std::string::npos)
        << entry;
    // A line break in the path stays inside the one Exec line.
    EXPECT_NE(autostart_entry("/opt/a\nb\tc/quillnest")
                  .find(R"(Exec="/opt/a\nb\tc/quillnest" --background)"),
              std::string::npos);
    EXPECT_EQ(running_program("/usr/bin/quillnest (deleted)"), "/usr/bin/quillnest");
    EXPECT_EQ(running_program("/usr/bin/quillnest"), "/usr/bin/quillnest");
}

TEST(Autostart, IsWrittenWholeAndRemoved) {
    const TempDir home;
    const auto file = home.path() / ".config/autostart/cn.tessaloft.quillnest.desktop";
    EXPECT_FALSE(autostart_enabled(file));
    ASSERT_TRUE(set_autostart(file, true, "/usr/bin/quillnest"));
    EXPECT_EQ(read_bytes(file), autostart_entry("/usr/bin/quillnest"));
    EXPECT_TRUE(autostart_enabled(file));
    // Turned off by the desktop inside the file, it is off.
    write_bytes(file, autostart_entry("/usr/bin/quillnest") + "Hidden=true\n");
    EXPECT_FALSE(autostart_enabled(file));
    ASSERT_TRUE(set_autostart(file, true, "/usr/local/bin/quillnest"));
    EXPECT_EQ(read_bytes(file), autostart_entry("/usr/local/bin/quillnest"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1);
    ASSERT_TRUE(set_autostart(file, false, "/usr/bin/quillnest"));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(set_autostart(file, false, "/usr/bin/quillnest"));

    // A folder where the entry would go cannot be made: the reason, and nothing written.
    write_bytes(home.path() / "blocked", "");
    const auto refused = set_autostart(home.path() / "blocked/autostart/x.desktop", true, "/q");
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().starts_with("无法创建 ")) << refused.error();
}

}  // namespace
}  // namespace quillnest::testing
