#pragma once

#include <webkit2/webkit2.h>

namespace quillnest::platform::gtk {

// The page's `print_page`: the page the window shows (the open entry, laid out for paper by the
// print stylesheet) through the desktop's own print dialog, over the window. Answers
// {"printed": true} once the pages have gone to the printer or the file, {"printed": false} when
// the dialog is cancelled, and rejects with the reason when printing fails.
void print_with_dialog(WebKitScriptMessageReply* reply, JSCContext* context);

}  // namespace quillnest::platform::gtk
