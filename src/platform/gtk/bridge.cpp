#include "platform/gtk/bridge.hpp"

#include "app/command_properties.hpp"
#include "models/json_arguments.hpp"
#include "platform/gtk/login_start.hpp"
#include "platform/gtk/page_reply.hpp"
#include "platform/gtk/page_scheme.hpp"
#include "platform/gtk/printing.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <string>

namespace quillnest::platform::gtk {

namespace {

// The relay script and the signal name in create_bridge spell this name out again, so all three
// have to change together.
constexpr const char* handler_name = "quillnest";
// Handler and relay must be registered for the same world, or the relay would not find the handler
// under window.webkit.messageHandlers.
constexpr const char* world_name = "quillnest-bridge";

// Runs in the isolated world. The page sends {id, cmd, args} as JSON text in an invoke event;
// the answer goes back as {id, envelope} in a reply event, the envelope being the host's JSON
// text {"ok":true,"result":…} or {"ok":false,"error":"…"}.
constexpr const char* relay_script = R"js(
(() => {
  const handler = window.webkit.messageHandlers.quillnest;
  const answer = (id, envelope) => document.dispatchEvent(
    new CustomEvent('quillnest-reply', { detail: JSON.stringify({ id, envelope }) }));
  document.addEventListener('quillnest-invoke', (event) => {
    const request = event.detail;
    if (typeof request !== 'string') {
      return;
    }
    let id;
    try {
      id = JSON.parse(request).id;
    } catch (error) {
      return;
    }
    handler.postMessage(request).then(
      (envelope) => answer(id, envelope),
      (error) => answer(id, JSON.stringify({ ok: false, error: String(error && error.message) })));
  });
})();
)js";

gboolean on_message(WebKitUserContentManager* /*manager*/, JSCValue* value,
                    WebKitScriptMessageReply* reply, gpointer data) {
    auto& targets = *static_cast<BridgeTargets*>(data);
    std::string message;
    if (jsc_value_is_string(value) != FALSE) {
        gchar* text = jsc_value_to_string(value);
        message = text;
        g_free(text);
    }
    nlohmann::json request = parse_arguments(message);
    const std::string_view name = command_name(request);
    for (const WindowChooser& chooser : targets.choosers) {
        if (name == chooser.command) {
            ask_with_chooser(reply, jsc_value_get_context(value), chooser.request,
                             chooser.stand_in);
            return TRUE;
        }
    }
    const auto found = request.is_object() ? request.find("args") : request.end();
    const nlohmann::json args = found != request.end() ? *found : nlohmann::json::object();
    if (PdfBook::handles(name)) {
        targets.book.answer(name, args, reply, jsc_value_get_context(value));
        return TRUE;
    }
    if (handles_login_start(name)) {
        answer_page(reply, jsc_value_get_context(value), answer_login_start(name, args));
        return TRUE;
    }
    if (name == "print_page") {
        print_with_dialog(reply, jsc_value_get_context(value));
        return TRUE;
    }
    const auto length =
        properties_of(name).runs_long ? CommandRunner::Length::Long : CommandRunner::Length::Short;
    targets.commands.submit(std::move(request), length, reply, jsc_value_get_context(value));
    return TRUE;
}

}  // namespace

std::string_view command_name(const nlohmann::json& request) {
    // A request that is no object yields end() as well, so one comparison covers both it and a
    // missing "cmd".
    const auto name = request.is_object() ? request.find("cmd") : request.end();
    if (name == request.end() || !name->is_string()) {
        return {};
    }
    // The view points into `request` and is valid only while that value lives unchanged.
    return name->get_ref<const std::string&>();
}

Reply answer_call(const ShellHooks& hooks, const nlohmann::json& request) {
    if (!request.is_object() || !request.contains("cmd") || !request["cmd"].is_string()) {
        return Reply::rejected("invalid command call");
    }
    const auto args = request.find("args");
    const nlohmann::json no_args = nlohmann::json::object();
    return hooks.dispatch(request["cmd"].get_ref<const std::string&>(),
                          args != request.end() ? *args : no_args);
}

WebKitUserContentManager* create_bridge(BridgeTargets& targets) {
    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, handler_name,
                                                                           world_name);
    g_signal_connect(manager, "script-message-with-reply-received::quillnest",
                     G_CALLBACK(on_message), &targets);

    // The pattern admits every path under the page's origin. WebKit expects the list to end with a
    // null pointer, and `allowed` must outlive the call that reads its characters.
    const std::string allowed = std::string(page_origin) + "/*";
    const std::array<const gchar*, 2> allow_list{allowed.c_str(), nullptr};
    // Injection at document start puts the relay's listener in place before the page's own scripts
    // run, so their first calls are heard.
    WebKitUserScript* relay = webkit_user_script_new_for_world(
        relay_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world_name, allow_list.data(), nullptr);
    // The manager takes its own reference to the script, so the one held here is dropped; the
    // manager itself passes to the caller.
    webkit_user_content_manager_add_script(manager, relay);
    webkit_user_script_unref(relay);
    return manager;
}

}  // namespace quillnest::platform::gtk
