// YAML as journals write it, and what no journal's YAML may do to the reader.
#include "import/yaml_tree.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quillnest {
namespace {

TEST(YamlTree, ReadsMappingsSequencesAndScalarsInTheirOrder) {
    const auto tree = parse_yaml(
        "1: {text: \"今天\\n好\", Work: null}\n2:\n  text: |\n    a\n"
        "  tags: [x, 'y']\n",
        "2024-03.txt");
    ASSERT_TRUE(tree) << tree.error();
    ASSERT_EQ(tree->members.size(), 2U);
    const YamlNode& first = tree->members[0].value;
    EXPECT_EQ(tree->members[0].key.text, "1");
    EXPECT_EQ(first.member("text")->text, "今天\n好");
    EXPECT_TRUE(first.member("Work")->is_null());
    const YamlNode& second = tree->members[1].value;
    EXPECT_EQ(second.line, 3U);
    EXPECT_EQ(second.member("text")->text, "a\n");
    ASSERT_EQ(second.member("tags")->items.size(), 2U);
    EXPECT_FALSE(second.member("tags")->items[1].plain);
    EXPECT_TRUE(parse_yaml("", "empty.txt")->is_null());
}

TEST(YamlTree, RefusesAliasesDeepNestingAndBrokenText) {
    // A "billion laughs" document: each alias would repeat the one before ten times.
    const std::string laughs = "a: &a [lol, lol]\nb: &b [*a, *a, *a]\nc: [*b, *b, *b]\n";
    const auto aliased = parse_yaml(laughs, "x.txt");
    ASSERT_FALSE(aliased);
    EXPECT_EQ(aliased.error(), "x.txt 第 2 行: 使用了 YAML 别名，不予读取");

    const auto deep = parse_yaml(std::string(100'000, '['), "deep.txt");
    ASSERT_FALSE(deep);
    EXPECT_NE(deep.error().find("嵌套过深"), std::string::npos);

    const auto broken = parse_yaml("a: b\n c: [\n", "broken.txt");
    ASSERT_FALSE(broken);
    EXPECT_TRUE(broken.error().starts_with("broken.txt 第 ")) << broken.error();
}

}  // namespace
}  // namespace quillnest
