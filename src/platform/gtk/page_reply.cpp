/*
 * Turns a Reply into JSON text and sends it to the page as a JavaScript string, which the receiver
 * has to parse.
 */
#include "platform/gtk/page_reply.hpp"

#include <nlohmann/json.hpp>

namespace quillnest::platform::gtk {

std::string envelope(const Reply& reply) {
    if (reply.outcome == Reply::Outcome::Resolved) {
        // A resolved payload is JSON already and goes in as it stands, so 42 gives
        // {"ok":true,"result":42}; an error is plain text and is quoted and escaped below.
        return R"({"ok":true,"result":)" + reply.payload + "}";
    }
    return R"({"ok":false,"error":)" +
           nlohmann::json(reply.payload)
               .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
           "}";
}

Reply resolved_value(const nlohmann::json& result) {
    return Reply::resolved(result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void answer_page(WebKitScriptMessageReply* reply, JSCContext* context, const Reply& answer) {
    JSCValue* value = jsc_value_new_string(context, envelope(answer).c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
}

}  // namespace quillnest::platform::gtk
