#pragma once

#include <string>
#include <string_view>

namespace quillnest {

// A note written in a journal's small HTML, as Markdown typed in this diary: `<br>` a line
// break; `<p>`, `<div>` and the end of a list a paragraph break; `<b>`/`<strong>` "**",
// `<i>`/`<em>` "*"; `<li>` a line starting "- "; every other tag dropped. The entities
// `&amp; &lt; &gt; &quot; &#39; &apos; &nbsp;` and `&#NNN;`/`&#xHH;` are decoded (a code point
// no text may hold is dropped, `&nbsp;` is a space); any other '&' or '<' stays as written.
// Line breaks typed into the note are kept; where both a tag and typed line breaks part two
// pieces of text, the larger of the two counts. Never longer than the note.
std::string note_markdown(std::string_view html);

// A title in the same HTML as one line of plain text: tags dropped without marks, entities
// decoded, breaks made one space, trimmed.
std::string note_line(std::string_view html);

}  // namespace quillnest
