#include "platform/gtk/page_scheme.hpp"

#include "page_assets.hpp"
#include "platform/gtk/gobject_ptr.hpp"

#include <brotli/decode.h>

#include <string>
#include <vector>

namespace quillnest::platform::gtk {

namespace {

// Everything from the app's own origin; inline styles, which the page uses throughout; images
// also from the asset scheme; and the page's one inline script by its hash.
std::string content_security_policy() {
    return "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' asset: "
           "https://asset.localhost; script-src 'self' " +
           std::string(page::index_script_hash());
}

void fail(WebKitURISchemeRequest* request, GIOErrorEnum code, const char* message) {
    const GErrorPtr error(g_error_new_literal(G_IO_ERROR, code, message));
    webkit_uri_scheme_request_finish_error(request, error.get());
}

void serve(WebKitURISchemeRequest* request, gpointer /*unused*/) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const std::string_view address = uri != nullptr ? uri : "";
    if (!address.starts_with(std::string(page_origin) + "/")) {
        fail(request, G_IO_ERROR_PERMISSION_DENIED, "unknown host");
        return;
    }
    const char* requested = webkit_uri_scheme_request_get_path(request);
    std::string_view path = requested != nullptr ? requested : "";
    if (path.empty() || path == "/") {
        path = "/index.html";
    }
    const auto asset = page::find_asset(path);
    if (!asset) {
        fail(request, G_IO_ERROR_NOT_FOUND, "not found");
        return;
    }
    std::vector<unsigned char> data(asset->size);
    std::size_t size = data.size();
    if (BrotliDecoderDecompress(asset->brotli.size(), asset->brotli.data(), &size, data.data()) !=
            BROTLI_DECODER_RESULT_SUCCESS ||
        size != asset->size) {
        fail(request, G_IO_ERROR_INVALID_DATA, "damaged page file");
        return;
    }
    GBytes* bytes = g_bytes_new(data.data(), data.size());
    const GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);
    const GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(data.size())));
    webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
    const std::string content_type(asset->content_type);
    webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
    // The headers replace the response's own, so they carry the type as well.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", content_type.c_str());
    if (path == "/index.html") {
        soup_message_headers_append(headers, "Content-Security-Policy",
                                    content_security_policy().c_str());
    }
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_page_scheme(WebKitWebContext* context) {
    webkit_web_context_register_uri_scheme(context, page_scheme, serve, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, page_scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, page_scheme);
}

}  // namespace quillnest::platform::gtk
