/*
 * Decides each navigation the web view asks about, through its "decide-policy" signal. The app's
 * own addresses load in place; any other navigation or new window is refused, and a qualifying
 * link click is first handed to the desktop's default handler.
 */
#include "platform/gtk/navigation.hpp"

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/page_scheme.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace quillnest::platform::gtk {

namespace {

bool is_own(std::string_view uri) {
    const std::string origin = std::string(page_origin) + "/";
    return uri.starts_with(origin) || uri.starts_with("blob:" + origin);
}

bool may_open_externally(WebKitNavigationAction* action, WebKitPolicyDecisionType type,
                         std::string_view uri) {
    // Button 1 is the primary one, so script navigations and middle clicks stop here.
    if (webkit_navigation_action_get_navigation_type(action) !=
            WEBKIT_NAVIGATION_TYPE_LINK_CLICKED ||
        webkit_navigation_action_get_mouse_button(action) != 1) {
        return false;
    }
    const guint modifiers = webkit_navigation_action_get_modifiers(action);
    if ((modifiers & (GDK_SUPER_MASK | GDK_MOD1_MASK | GDK_META_MASK)) != 0) {
        return false;
    }
    const bool new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
                            (modifiers & (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) != 0;
    if (!new_window) {
        return false;
    }
    const char* scheme = g_uri_peek_scheme(std::string(uri).c_str());  // lower-cased, interned
    constexpr std::array<std::string_view, 4> allowed{"http", "https", "mailto", "tel"};
    return scheme != nullptr && std::ranges::find(allowed, scheme) != allowed.end();
}

gboolean on_decide_policy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer /*unused*/) {
    // FALSE leaves the decision to WebKit's default handling.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        return FALSE;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* requested =
        webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string uri = requested != nullptr ? requested : "";
    // Limited to navigation in place: a new window is refused even for an own address, whose
    // scheme is not in the external list either.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_own(uri)) {
        return FALSE;
    }
    if (may_open_externally(action, type, uri)) {
        GError* raw = nullptr;
        if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &raw) == FALSE) {
            const GErrorPtr error(raw);
            g_warning("cannot open %s: %s", uri.c_str(), error->message);
        }
    }
    // Reached whether or not a handler was launched, so the address never loads here as well.
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

}  // namespace

void lock_navigation(WebKitWebView* view) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
}

}  // namespace quillnest::platform::gtk
