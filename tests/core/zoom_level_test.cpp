/*
 * Checks how the zoom level steps and how it is kept as text. change_zoom moves along multiples of
 * ten between zoom_least and zoom_most, while zoom_file_text and zoom_from_file_text carry a level
 * through a small text with a [View] section. Text that cannot be read gives the normal level, but
 * a readable number outside the range gives the nearer end.
 */
#include "app/zoom_level.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillnest::testing {
namespace {

// A level off the grid moves to the next multiple of ten in the step's direction, so 115 becomes
// 120 or 110. For -40 the range comes first: it is raised to 80, then stepped to 90.
TEST(ZoomLevel, StepsLandOnTheGridAndStopAtBothEnds) {
    struct Case {
        int from;
        ZoomChange change;
        int expected;
    };
    // clang-format off
    const Case cases[] = {
        {100, ZoomChange::In,    110},
        {190, ZoomChange::In,    200},
        {200, ZoomChange::In,    200},
        {100, ZoomChange::Out,    90},
        { 90, ZoomChange::Out,    80},
        { 80, ZoomChange::Out,    80},
        {115, ZoomChange::In,    120},
        {115, ZoomChange::Out,   110},
        { 85, ZoomChange::Out,    80},
        {150, ZoomChange::Reset, 100},
        { 80, ZoomChange::Reset, 100},
        // Levels from outside the range are brought into it before the step.
        {500, ZoomChange::Out,   190},
        {-40, ZoomChange::In,     90},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(change_zoom(c.from, c.change), c.expected);
    }
}

TEST(ZoomLevel, AWalkUpAndBackDownVisitsEveryLevelOnceAndReturnsExactly) {
    std::vector<int> up{zoom_normal};
    // The walk ends only on exactly zoom_most, so stepping in has to land on it.
    while (up.back() != zoom_most) {
        up.push_back(change_zoom(up.back(), ZoomChange::In));
    }
    EXPECT_EQ(up, (std::vector{100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200}));
    int level = zoom_most;
    // From 200 down to 80 takes exactly twelve steps of ten.
    for (int step = 0; step < 12; ++step) {
        level = change_zoom(level, ZoomChange::Out);
    }
    EXPECT_EQ(level, zoom_least);
    for (int step = 0; step < 2; ++step) {
        level = change_zoom(level, ZoomChange::In);
    }
    EXPECT_EQ(level, zoom_normal);
}

// The last Zoom in [View] wins, and one malformed line discards the whole text: "not a key" after
// Zoom=120 gives 100. While 250 is cut to 200, a number with twenty digits counts as unreadable
// and gives 100.
TEST(ZoomFile, ReadsTheStoredLevelAndFallsBackToNormal) {
    struct Case {
        const char* text;
        int expected;
    };
    // clang-format off
    const Case cases[] = {
        {"[View]\nZoom=120\n",                      120},
        {"",                                        100},
        {"[View]\n",                                100},
        {"  [View]  \r\n  Zoom = 130 \r\n",         130},
        {"# the person's choice\n[View]\nZoom=90",   90},
        {"[View]\nTheme=dark\nZoom=150\n",          150},
        {"[View]\nZoom=120\nZoom=140\n",            140},
        {"[Window]\nZoom=150\n[View]\nWidth=3\n",   100},
        {"[View]\nZoom=250\n",                      200},
        {"[View]\nZoom=-5\n",                        80},
        {"[View]\nZoom=\n",                         100},
        {"[View]\nZoom=12x\n",                      100},
        {"[View]\nZoom=1.5\n",                      100},
        {"[View]\nZoom=99999999999999999999\n",     100},
        {"Zoom=120\n",                              100},
        {"[View]\nZoom=120\nnot a key\n",           100},
        {"[View\nZoom=120\n",                       100},
        {"\xff\xfe\x00\x01",                        100},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(zoom_from_file_text(c.text), c.expected);
    }
}

TEST(ZoomFile, WrittenTextReadsBackAsTheSameLevel) {
    EXPECT_EQ(zoom_file_text(120), "[View]\nZoom=120\n");
    // Steps of five include levels off the grid, such as 85, which must be kept without rounding.
    for (int level = zoom_least; level <= zoom_most; level += 5) {
        SCOPED_TRACE(level);
        EXPECT_EQ(zoom_from_file_text(zoom_file_text(level)), level);
    }
    // Writing limits the level too, so 300 is stored as 200.
    EXPECT_EQ(zoom_file_text(300), "[View]\nZoom=200\n");
}

}  // namespace
}  // namespace quillnest::testing
