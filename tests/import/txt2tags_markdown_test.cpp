// The GTK diary's txt2tags markup read as the Markdown this diary draws, its hashtags, and what
// no text may make the conversion do.
#include "import/txt2tags_markdown.hpp"

#include "base/utf8.hpp"
#include "import/txt2tags_hashtags.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillnest {
namespace {

// Finds the photos whose path names "here", as if only those were on this computer.
std::optional<std::string> photos_here(std::string_view path) {
    if (path.find("here") == std::string_view::npos) {
        return std::nullopt;
    }
    return "id-" + std::string(path);
}

TEST(Txt2tagsMarkdown, ConvertsTheMarkupOfADay) {
    struct Case {
        const char* text;
        const char* markdown;
    };
    // clang-format off
    const Case cases[] = {
        // Fonts, in txt2tags' order: bold, italic, underline (its marks dropped), strike.
        {"**b** //i// __u__ --s--",                 "**b** *i* u ~~s~~"},
        {"**//both//** and ** not bold**",          "***both*** and ** not bold**"},
        {"a**b**c 2//3 and/or",                     "a**b**c 2//3 and/or"},
        // Headings, a label after one, numbered ones.
        {"= Title =\n== Sub ==\n=== Third ===[x-1]", "# Title\n## Sub\n### Third"},
        {"+ Numbered +\n= not = a heading",         "# Numbered\n= not = a heading"},
        // Lists, nested by indent, numbered, closed by an empty item.
        {"- a\n  - b\n    - c\n- d",                "- a\n  - b\n    - c\n- d"},
        {"+ one\n+ two\n    + nested\n- a\n        - deep",
                                                    "1. one\n1. two\n   1. nested\n- a\n  - deep"},
        {"- a\n-\nafter",                           "- a\n\nafter"},
        {"- - odd item",                            "- \\- odd item"},
        // Links: txt2tags' own, the GTK diary's quoted form, bare addresses, mail, files.
        {"[Inkmoss http://example.com/a_b]",        "[Inkmoss](http://example.com/a_b)"},
        {"[site \"\"https://example.com/x y\"\"]",  "[site](https://example.com/x%20y)"},
        {"[ \"\"http://example.com\"\"]",           "[http://example.com](http://example.com)"},
        {"see http://example.com/a//b//c ok",       "see http://example.com/a//b//c ok"},
        {"**www.example.com/x**",                   "**www.example.com/x**"},
        {"[write me@example.com]",                  "[write](mailto:me@example.com)"},
        {"[notes \"\"file:///home/me/a_b.pdf\"\"]", "notes (/home/me/a\\_b.pdf)"},
        {"[run \"\"javascript:alert(1)\"\"]",       "run (javascript:alert(1))"},
        {"[see this] [a [b] c]",                    "[see this] [a [b] c]"},
        // References to other days.
        {"[2019-10-20] and [Trip 2019-10-20]",      "2019-10-20 and Trip (2019-10-20)"},
        // Images: found ones on a line of their own, missing ones as the text of their path.
        {"[\"\"/home/me/here/pic\"\".jpg]",         "![](media:id-/home/me/here/pic.jpg)"},
        {"before [\"\"file:///x/here pic\"\".PNG?400] after",
                                                    "before\n![](media:id-/x/here pic.PNG)\nafter"},
        {"[my photo \"\"file:///x/here.jpeg\"\"]",  "![my photo](media:id-/x/here.jpeg)"},
        {"[caption \"\"/x/here\"\".webp]",          "![caption](media:id-/x/here.webp)"},
        {"[photos/here.gif] [photos/gone.png]",     "![](media:id-photos/here.gif)\nphotos/gone.png"},
        {"[\"\"/gone/my_pic\"\".jpg]",              "/gone/my\\_pic.jpg"},
        {"- item [\"\"/x/here\"\".png]\n  - next",  "- item\n  ![](media:id-/x/here.png)\n  - next"},
        {"\tquote [\"\"/x/here\"\".png] end",       "> quote\n> ![](media:id-/x/here.png)\n> end"},
        // Inline verbatim, raw and tagged text keep their marks as typed.
        {"``code **x**`` and ``a`b``",              "`code **x**` and ``a`b``"},
        {"\"\"raw **x**\"\" ''<b>tagged</b>''",     "raw \\*\\*x\\*\\* \\<b>tagged\\</b>"},
        // Blocks become code blocks, fenced past any backticks inside.
        {"```\nint *p; // **x**\n```",              "```\nint *p; // **x**\n```"},
        {"\"\"\"\n````\n\"\"\"\n%%%\nhidden\n%%%",  "`````\n````\n`````\n```\nhidden\n```"},
        {"``` one line\n''' tagged line",           "```\none line\n```\n```\ntagged line\n```"},
        {"```\nnever closed",                       "```\nnever closed\n```"},
        // Rules, tables, quotes, line breaks, colours.
        {"text\n====================\nmore",        "text\n\n---\nmore"},
        {"|| A | B |\n| 1 | 2 |\n| 3 | 4 | 5 |\nafter",
                                      "| A | B |\n| --- | --- |\n| 1 | 2 |\n| 3 | 4 \\| 5 |\n\nafter"},
        {"| **x** | [\"\"/x/here\"\".png] |",       "| **x** | ![](media:id-/x/here.png) |\n| --- | --- |"},
        {"\t\tdeep quote",                          "> > deep quote"},
        {"line one\\\\\nline two",                  "line one\nline two"},
        {"{red words|color:red} stay",              "red words stay"},
        // What would start a block in Markdown but was words in txt2tags.
        {"# not a heading\n#tag stays",             "\\# not a heading\n#tag stays"},
        {"Title\n===\nNext\n--\n* * *",             "Title\n\\===\nNext\n\\--\n\\* * *"},
        {"```x\n~~~",                               "\\```x\n\\~~~"},
        // Blank lines kept, the text's end trimmed, "\r\n" read as "\n".
        {"a\r\n\r\n\r\nb\n\n",                      "a\n\n\nb"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(txt2tags_to_markdown(c.text, photos_here), c.markdown);
    }
}

TEST(Txt2tagsMarkdown, AsksForEachImageLinkedAndOnlyForImages) {
    std::vector<std::string> asked;
    const PhotoLookup record = [&](std::string_view path) -> std::optional<std::string> {
        asked.emplace_back(path);
        return std::nullopt;
    };
    const std::string markdown = txt2tags_to_markdown(
        "[\"\"a\"\".svg] [doc \"\"file:///d/readme.txt\"\"] [b \"\"file:///d/b.HEIC\"\"]\n"
        "[pic \"\"http://example.com/c.jpg\"\"] [photos/d.jpg]",
        record);
    EXPECT_EQ(asked, (std::vector<std::string>{"a.svg", "/d/b.HEIC", "photos/d.jpg"}));
    EXPECT_EQ(markdown,
              "a.svg doc (/d/readme.txt) b (/d/b.HEIC)\n"
              "[pic](http://example.com/c.jpg) photos/d.jpg");
    for (const char* path : {"a.jpg", "B.JPEG", "c.png", "d.webp", "e.gif", "f.heic", "g.heif"}) {
        EXPECT_TRUE(is_photo_path(path)) << path;
    }
    for (const char* path : {"a.svg", "b.bmp", "c.jpg.txt", ".jpg", "jpg"}) {
        EXPECT_FALSE(is_photo_path(path)) << path;
    }
}

TEST(Txt2tagsMarkdown, TakesAHeadingsWordsAsATitle) {
    struct Case {
        const char* line;
        std::optional<std::string> title;
    };
    // clang-format off
    const Case cases[] = {
        {"= My **day** =",                     "My day"},
        {"  == [Trip http://example.com] ==",  "Trip"},
        {"+ //Numbered// +\\\\",                "Numbered"},
        {"= ``a**b`` =[top]",                  "a**b"},
        {"plain words",                        std::nullopt},
        {"= unbalanced ==",                    std::nullopt},
        {"====== six ======",                  std::nullopt},
        {"= [\"\"/x/pic\"\".png] =",           std::nullopt},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(txt2tags_heading_title(c.line), c.title);
    }
}

TEST(Txt2tagsMarkdown, FindsHashtagsAsTheGtkDiaryDoes) {
    struct Case {
        const char* text;
        std::vector<std::string> tags;
    };
    // clang-format off
    const Case cases[] = {
        {"#Work and #play, (#paren) #a-b",           {"work", "play", "paren", "a"}},
        {"#tag_with_under #1st #123 #_",             {"tag_with_under", "1st"}},
        {"a#b &#x ##x #",                            {}},
        // A colour and "include" are never tags, even where a word only starts like them.
        {"#ff0000 #FACADE #included #fa",            {"fa"}},
        {"＃中文 #日记。#Über\n#ÄRGER",               {"中文", "日记", "über", "ärger"}},
        {"#Привет #emoji😀 #x\xcc\x81y",             {"привет", "emoji", "x"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(txt2tags_hashtags(c.text), c.tags);
    }
    EXPECT_EQ(lower_case_text("ÀÉÎ ŁŻ ΑΩ ЁЯ ＡＺ 中"), "àéî łż αω ёя ａｚ 中");
}

TEST(Txt2tagsMarkdown, HostileTextStaysTextAndValidUtf8) {
    const std::vector<std::string> texts{
        std::string(100'000, '['),
        std::string(100'000, '*'),
        "**" + std::string(100'000, 'a'),
        std::string(50'000, '"') + "x",
        "[\"\"" + std::string(20'000, 'a') + "\"\".png]",
        "{" + std::string(10'000, '{') + "|color:",
        std::string(100'000, '\n'),
        "- a\n" + std::string(300, ' ') + "- b\n```",
        "中文**粗体**//斜体//\xe2\x80\x94--删除--",
    };
    for (const std::string& text : texts) {
        const std::string markdown = txt2tags_to_markdown(text, photos_here);
        EXPECT_FALSE(utf8_problem(markdown));
    }
    // A line longer than the conversion takes on stays as typed.
    const std::string long_line = "**" + std::string(std::size_t{2} << 20U, 'x') + "**";
    EXPECT_EQ(txt2tags_to_markdown(long_line, photos_here), long_line);
}

}  // namespace
}  // namespace quillnest
