/*
 * Builds diary rows for the benchmarks from a fixed seed and writes them straight into a SQLite
 * table. make_rows passes one generator through every random choice, so an added, removed or
 * reordered draw changes the rows that follow it. seeded_uuid advances its caller's generator by
 * two draws. insert_rows opens a connection of its own and creates no table, so diary_entries must
 * exist beforehand.
 */
#include "data_set.hpp"

#include "raw_sqlite.hpp"

#include <array>
#include <chrono>
#include <cstdio>
#include <random>

namespace quillnest::bench {

namespace {

constexpr std::array titles{
    "清晨的公园", "加班到深夜",   "和妈妈通电话", "周末去爬山", "读完一本书",     "下雨天的咖啡馆",
    "新项目启动", "搬家的第一天", "老朋友来访",   "学做红烧肉", "地铁上的陌生人", "生日快乐 🎂",
};

// None of these contains the rare keyword, so exactly the planted rows match a search for it.
constexpr std::array sentences{
    "今天早上六点就醒了，窗外的鸟叫得很热闹。",
    "地铁里人挤人，我站在门边读了二十页书。",
    "午饭吃了楼下那家新开的兰州拉面，汤头很鲜。",
    "下午的会议拖了两个小时，最后什么也没决定。",
    "傍晚沿着河边散步，风有点凉，柳树已经发芽了。",
    "给妈妈打了电话，她说家里的桂花开了，满院子都是香味。",
    "晚上整理了书架，翻出一张十年前的旧照片 📷，看了很久。",
    "最近总觉得时间过得太快，想把每一天都认真记下来。",
    "和小林约好下周末一起去爬香山 ⛰️，希望天气晴朗。",
    "学着做了红烧肉，颜色有点深，但味道还不错 😋。",
    "雨一直下到半夜，听着雨声很快就睡着了。",
    "项目终于上线了，大家在群里发了好多表情 🎉。",
};

constexpr std::array moods{"😊", "😢", "😡", "😴", "🤔", "😍", "😎", "🥳", "😰", "😌"};
constexpr std::array weathers{"☀️", "⛅", "☁️", "🌧️", "⛈️", "❄️", "🌈", "🌪️"};
constexpr std::array tags{"", "工作", "家人", "旅行,朋友", "读书", "美食,周末", "健康"};

constexpr int days_covered = 3650;
constexpr std::size_t rare_every = 100;

std::string date_of(std::chrono::sys_days day) {
    const std::chrono::year_month_day ymd{day};
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return text.data();
}

template <typename List>
const char* pick(const List& list, std::mt19937_64& random) {
    // Takes exactly one draw. The list must not be empty, since its size is the divisor.
    return list[random() % list.size()];
}

}  // namespace

std::string seeded_uuid(std::mt19937_64& random) {
    std::array<char, 40> text{};
    const auto high = random();
    const auto low = random();
    // The literal 4 is the version digit and 0x8000 sets the variant: low >> 50 leaves 14 bits, so
    // that group runs from 8000 to bfff. Bits 12 to 15 of high and bits 48 and 49 of low go
    // unused. The text takes 36 characters plus the terminator.
    std::snprintf(text.data(), text.size(), "%08llx-%04llx-4%03llx-%04llx-%012llx",
                  static_cast<unsigned long long>(high >> 32U),
                  static_cast<unsigned long long>((high >> 16U) & 0xffffU),
                  static_cast<unsigned long long>(high & 0xfffU),
                  static_cast<unsigned long long>(0x8000U | (low >> 50U)),
                  static_cast<unsigned long long>(low & 0xffffffffffffULL));
    return text.data();
}

std::vector<Row> make_rows(std::size_t count) {
    std::mt19937_64 random(20261216);
    const std::chrono::sys_days newest{std::chrono::year{2026} / 12 / 16};
    std::vector<Row> rows;
    rows.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Multiplying before dividing keeps the spread even in integers: of 10,000 rows, 0 to 2
        // fall on the newest day, row 3 is one day back and row 9,999 is 3,649 back. A count of
        // zero never reaches the division.
        const auto back = static_cast<long long>(i * days_covered / count);
        const std::string date = date_of(newest - std::chrono::days{back});
        std::string content;
        const auto sentence_count = 3 + (random() % 8);
        for (std::size_t s = 0; s < sentence_count; ++s) {
            content += pick(sentences, random);
            if (s % 3 == 2) {
                content += '\n';
            }
        }
        // Picks rows 50, 150, 250 and so on, so a set of 50 rows or fewer holds no planted row.
        if (i % rare_every == rare_every / 2) {
            content += "夜里在草丛边看见了";
            content += rare_keyword;
            content += "，一闪一闪的。";
        }
        std::array<char, 16> clock{};
        std::snprintf(clock.data(), clock.size(), "T%02llu:%02llu:%02llu",
                      static_cast<unsigned long long>(random() % 24),
                      static_cast<unsigned long long>(random() % 60),
                      static_cast<unsigned long long>(random() % 60));
        const std::string stamp = date + clock.data() + ".123456789+00:00";
        // Braced initializers are evaluated in written order, which fixes the draws as id, title,
        // mood, weather, tags.
        rows.push_back({
            .id = seeded_uuid(random),
            .title = pick(titles, random),
            .content = std::move(content),
            .mood = pick(moods, random),
            .weather = pick(weathers, random),
            .tags = pick(tags, random),
            .date = date,
            .created_at = stamp,
            .updated_at = stamp,
        });
    }
    return rows;
}

void insert_rows(const std::filesystem::path& database, const std::vector<Row>& rows) {
    RawConnection connection(database);
    // One transaction around the loop spares SQLite a commit for each row.
    connection.execute("BEGIN");
    RawStatement insert(connection,
                        "INSERT INTO diary_entries "
                        "(id,title,content,mood,weather,tags,date,created_at,updated_at) "
                        "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9)");
    for (const Row& row : rows) {
        insert.bind_row(row);
        insert.run();
    }
    connection.execute("COMMIT");
}

}  // namespace quillnest::bench
