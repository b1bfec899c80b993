/*
 * Builds the web view, the window around it and the first page load, as three separate steps. The
 * view comes first, because create_main_window takes it as the window's child; load_page then
 * points it at the page. Navigation is locked before the view is handed out, so the lock is
 * already there when a load begins.
 */
#include "platform/gtk/main_window.hpp"

#include "identity.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/navigation.hpp"
#include "platform/gtk/page_scheme.hpp"
#include "window_icon.hpp"

namespace quillnest::platform::gtk {

namespace {

constexpr int inner_width = 960;
constexpr int inner_height = 680;
constexpr int least_width = 800;
constexpr int least_height = 560;

// WebKit emits "close" when the page's script closes its window. A view that sits in no window is
// its own toplevel, so the check keeps it from being destroyed as one.
void close_window(WebKitWebView* view, gpointer /*unused*/) {
    GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
    if (GTK_IS_WINDOW(window)) {
        gtk_widget_destroy(window);
    }
}

}  // namespace

WebKitWebView* create_web_view(WebKitWebContext* context, WebKitUserContentManager* bridge,
                               Automation automation) {
    // These three properties can be set only while the view is constructed, which is why they go
    // to g_object_new and not to setters below.
    auto* view =
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                     "user-content-manager", bridge, "is-controlled-by-automation",
                                     automation == Automation::Controlled ? TRUE : FALSE, nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    // One local page that plays no media, draws with no GPU context, keeps nothing in web storage
    // and never navigates: the web process need not set any of these up.
    webkit_settings_set_enable_webgl(settings, FALSE);
    webkit_settings_set_enable_webaudio(settings, FALSE);
    webkit_settings_set_enable_media(settings, FALSE);
    webkit_settings_set_enable_mediasource(settings, FALSE);
    webkit_settings_set_enable_html5_local_storage(settings, FALSE);
    webkit_settings_set_enable_html5_database(settings, FALSE);
    webkit_settings_set_enable_page_cache(settings, FALSE);
    webkit_settings_set_enable_site_specific_quirks(settings, FALSE);
    lock_navigation(view);
    g_signal_connect(view, "close", G_CALLBACK(close_window), nullptr);
    // The reference is still floating; adding the view to a container takes it over.
    return view;
}

GtkWindow* create_main_window(GtkApplication* application, WebKitWebView* view) {
    GtkWindow* window = GTK_WINDOW(gtk_application_window_new(application));
    gtk_window_set_title(window, identity::product_name);
    gtk_window_set_default_size(window, inner_width, inner_height);
    // GDK_HINT_MIN_SIZE makes GTK read just the two minimum fields; the zeros do not limit the
    // size.
    GdkGeometry least{.min_width = least_width,
                      .min_height = least_height,
                      .max_width = 0,
                      .max_height = 0,
                      .base_width = 0,
                      .base_height = 0,
                      .width_inc = 0,
                      .height_inc = 0,
                      .min_aspect = 0,
                      .max_aspect = 0,
                      .win_gravity = GDK_GRAVITY_NORTH_WEST};
    gtk_window_set_geometry_hints(window, nullptr, &least, GDK_HINT_MIN_SIZE);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    gtk_window_set_resizable(window, TRUE);

    // The pixbuf points at the icon's bytes without copying them, and the null destroy function
    // leaves them unfreed. A row is size * 4 bytes, one each for red, green, blue and alpha: 64
    // pixels would take 256.
    const GObjectPtr<GdkPixbuf> icon(gdk_pixbuf_new_from_data(
        window_icon::rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, window_icon::size, window_icon::size,
        window_icon::size * 4, nullptr, nullptr));
    gtk_window_set_icon(window, icon.get());

    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(GTK_WIDGET(window));
    return window;
}

void load_page(WebKitWebView* view, PageStart start) {
    const char* hash = start == PageStart::NewEntry ? "#new-entry" : "";
    webkit_web_view_load_uri(view, (std::string(page_origin) + "/index.html" + hash).c_str());
}

}  // namespace quillnest::platform::gtk
