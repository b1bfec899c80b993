#pragma once

#include <string>
#include <string_view>

namespace quillnest {

// Markdown from an exporter that puts a backslash before nearly every punctuation mark, with the
// backslashes that change nothing taken off, so the text reads in the editor as it was typed.
// An escape is kept wherever the mark without it could start or close Markdown, so the entry
// draws exactly as before:
// - always: `\\`, `` \` ``, `\*`, `\_`, `\[`, `\]`, `\<`, `\|`, `\~`, `\&` (emphasis, code,
//   links and task boxes, autolinks, tables, strikethrough, entities), and `\!` before `[`,
//   `\(` after `]`;
// - where a block can begin (after the indent, quote marks and list markers): `\#`, `\>`, `\=`,
//   and `\-` or `\+` unless a letter, a digit or other text follows (a heading, a quote, an
//   underline or rule, a list item);
// - after the digits that start a block, `\.` and `\)` followed by a space or the end of the
//   line (a numbered list item).
// Every other escape of an ASCII punctuation mark is undone. Code spans and fenced code blocks
// are left as they are, since a backslash in code is a backslash.
std::string without_needless_escapes(std::string_view markdown);

// Plain text from Markdown's escapes: every backslash before an ASCII punctuation mark is taken
// off, for text shown as written rather than drawn (an entry's title).
std::string without_escapes(std::string_view markdown);

}  // namespace quillnest
