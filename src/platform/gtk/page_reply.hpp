#pragma once

#include "app/dispatch.hpp"

#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

namespace quillnest::platform::gtk {

struct ReplyUnref {
    void operator()(WebKitScriptMessageReply* reply) const {
        webkit_script_message_reply_unref(reply);
    }
};
// A page call's way back, held until it is answered.
using ReplyPtr = std::unique_ptr<WebKitScriptMessageReply, ReplyUnref>;

// The text the relay hands the page for an answer: {"ok":true,"result":…} or
// {"ok":false,"error":"…"}.
std::string envelope(const Reply& reply);

// A value the window itself answers with, as JSON text; a path that is not UTF-8 is mended rather
// than refused.
Reply resolved_value(const nlohmann::json& result);

// Answers the page's call through `reply`, with a value of `context`.
void answer_page(WebKitScriptMessageReply* reply, JSCContext* context, const Reply& answer);

}  // namespace quillnest::platform::gtk
