/*
 * Brings zoom keys from two sources to the same application actions. GTK accelerators activate an
 * action directly, while a listener injected into the page posts the action's name, which
 * on_page_key checks and activates. Both paths end in run_zoom_action, which finds the change in
 * zoom_actions and hands it to PageZoom. The signal handlers hold bare pointers to the application
 * and the zoom object, so both must stay alive while signals can arrive.
 */
#include "platform/gtk/zoom_keys.hpp"

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/page_scheme.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace quillnest::platform::gtk {

namespace {

// The script below spells this name out, as it does the action names, so a change here must be
// made there too.
constexpr const char* zoom_handler_name = "quillnestZoom";
// The handler and the script must be registered in the same world, or the script does not find the
// handler.
constexpr const char* zoom_world_name = "quillnest-zoom";

// GTK reads the accelerators up to the first null, so four slots hold at most three keys.
struct ZoomAction {
    const char* name;
    ZoomChange change;
    std::array<const char*, 4> accelerators;
};

// GTK matches "plus" whether or not the layout needs Shift for it.
constexpr std::array zoom_actions{
    ZoomAction{
        "zoom-in", ZoomChange::In, {"<Control>equal", "<Control>plus", "<Control>KP_Add", nullptr}},
    ZoomAction{"zoom-out", ZoomChange::Out, {"<Control>minus", "<Control>KP_Subtract", nullptr}},
    ZoomAction{"zoom-reset", ZoomChange::Reset, {"<Control>0", "<Control>KP_0", nullptr}},
};

// Runs in an isolated world, so that the page's own scripts cannot reach the handler. A key
// pressed on the keyboard meets the accelerators first and never gets here; keys handed straight
// to the page, as WebDriver hands them, are passed on from here. Keys a script makes up are not
// trusted and change nothing.
constexpr const char* key_script = R"js(
(() => {
  const handler = window.webkit.messageHandlers.quillnestZoom;
  const actions = new Map([
    ['=', 'zoom-in'], ['+', 'zoom-in'], ['-', 'zoom-out'], ['0', 'zoom-reset'],
  ]);
  window.addEventListener('keydown', (event) => {
    if (!event.isTrusted || !event.ctrlKey || event.altKey || event.metaKey) {
      return;
    }
    const action = actions.get(event.key);
    if (action !== undefined) {
      event.preventDefault();
      event.stopImmediatePropagation();
      handler.postMessage(action);
    }
  }, true);
})();
)js";

// The result points into the constant table and stays valid; an unknown name gives null.
const ZoomAction* find_action(std::string_view name) {
    const auto* found = std::ranges::find_if(
        zoom_actions, [name](const ZoomAction& action) { return name == action.name; });
    return found != zoom_actions.end() ? found : nullptr;
}

void run_zoom_action(GSimpleAction* action, GVariant* /*parameter*/, gpointer data) {
    if (const ZoomAction* zoom = find_action(g_action_get_name(G_ACTION(action)))) {
        static_cast<PageZoom*>(data)->change(GTK_APPLICATION(g_application_get_default()),
                                             zoom->change);
    }
}

void on_page_key(WebKitUserContentManager* /*manager*/, WebKitJavascriptResult* result,
                 gpointer data) {
    // The value is borrowed from `result`, whereas the string made from it below is a new
    // allocation that GCharPtr frees.
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (jsc_value_is_string(value) == FALSE) {
        return;
    }
    const GCharPtr name(jsc_value_to_string(value));
    // The application may have other actions, and a message must not set those off. The name has
    // no "app." prefix because it goes straight to the action group.
    if (find_action(name.get()) != nullptr) {
        g_action_group_activate_action(G_ACTION_GROUP(data), name.get(), nullptr);
    }
}

void listen_in_page(WebKitUserContentManager* content, GtkApplication* application) {
    webkit_user_content_manager_register_script_message_handler_in_world(content, zoom_handler_name,
                                                                         zoom_world_name);
    // The signal's detail limits on_page_key to messages for this one handler.
    const std::string signal = std::string("script-message-received::") + zoom_handler_name;
    g_signal_connect(content, signal.c_str(), G_CALLBACK(on_page_key), application);

    const std::string allowed = std::string(page_origin) + "/*";
    const std::array<const gchar*, 2> allow_list{allowed.c_str(), nullptr};
    // Injected at document start, the listener is in place before the page's own scripts run and
    // can stop a zoom key before their listeners see it.
    WebKitUserScript* script = webkit_user_script_new_for_world(
        key_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, zoom_world_name, allow_list.data(), nullptr);
    webkit_user_content_manager_add_script(content, script);
    // The content manager keeps its own reference, so this one is released.
    webkit_user_script_unref(script);
}

}  // namespace

void add_zoom_keys(GtkApplication* application, WebKitUserContentManager* content, PageZoom& zoom) {
    for (const ZoomAction& entry : zoom_actions) {
        // The action map takes a reference of its own; the pointer here drops the first one at the
        // end of the round.
        const GObjectPtr<GSimpleAction> action(g_simple_action_new(entry.name, nullptr));
        g_signal_connect(action.get(), "activate", G_CALLBACK(run_zoom_action), &zoom);
        g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action.get()));
        // Accelerators need the full name, such as "app.zoom-in", though the action is added
        // without the prefix.
        const std::string detailed = std::string("app.") + entry.name;
        gtk_application_set_accels_for_action(application, detailed.c_str(),
                                              entry.accelerators.data());
    }
    listen_in_page(content, application);
}

}  // namespace quillnest::platform::gtk
