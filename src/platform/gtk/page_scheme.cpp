/*
 * Answers requests for the app's scheme from memory. serve checks the origin, then sends /media/
 * addresses to serve_media, which asks the MediaSource, and looks up the rest among the
 * compiled-in assets, which it decompresses with Brotli. Both paths end in respond, which builds
 * the status, headers and stream, or in fail, which finishes the request with an error. Each
 * request is finished exactly once, so a branch that calls fail returns right after it.
 */
#include "platform/gtk/page_scheme.hpp"

#include "page_assets.hpp"
#include "platform/gtk/gobject_ptr.hpp"

#include <brotli/decode.h>

#include <memory>
#include <string>
#include <utility>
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

// The error is only lent to WebKit for the call and freed here afterwards.
void fail(WebKitURISchemeRequest* request, GIOErrorEnum code, const char* message) {
    const GErrorPtr error(g_error_new_literal(G_IO_ERROR, code, message));
    webkit_uri_scheme_request_finish_error(request, error.get());
}

// Answers with `bytes` of type `type`. The headers replace the response's own, so they carry the
// type as well.
void respond(WebKitURISchemeRequest* request, GBytes* bytes, const std::string& type,
             const std::vector<std::pair<const char*, std::string>>& extra_headers) {
    // The stream holds its own reference to the bytes, so callers can drop theirs as soon as this
    // returns.
    const GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    const GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes))));
    webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", type.c_str());
    for (const auto& [name, value] : extra_headers) {
        soup_message_headers_append(headers, name, value.c_str());
    }
    // Keeps the web view from guessing a type other than the one declared.
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// A photo of the diary: looked up by the id in the address, never read from a path made of it.
void serve_media(WebKitURISchemeRequest* request, std::string_view path_and_query,
                 const MediaSource& media) {
    auto file = media(path_and_query);
    if (!file) {
        fail(request, G_IO_ERROR_NOT_FOUND, "not found");
        return;
    }
    // The photo's bytes are moved to a heap string that the GBytes points into, which avoids a
    // second copy. The string lives until the last reference to the GBytes goes, possibly after
    // this function has returned.
    auto owned = std::make_unique<std::string>(std::move(file->bytes));
    // Taken before the call below because arguments are evaluated in no fixed order: release()
    // could empty the owner before its data and size were read.
    const std::string* kept = owned.get();
    GBytes* bytes = g_bytes_new_with_free_func(
        kept->data(), kept->size(),
        [](gpointer data) {
            const std::unique_ptr<std::string> freed(static_cast<std::string*>(data));
        },
        owned.release());
    // A photo is private: no copy of it is kept by the web view's caches.
    respond(request, bytes, file->type, {{"Cache-Control", "no-store"}});
    g_bytes_unref(bytes);
}

void serve(WebKitURISchemeRequest* request, gpointer source) {
    const auto& media = *static_cast<const MediaSource*>(source);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const std::string_view address = uri != nullptr ? uri : "";
    const std::string origin = std::string(page_origin);
    // The slash is part of the test, so a longer host name that merely begins with "localhost" is
    // turned away.
    if (!address.starts_with(origin + "/")) {
        fail(request, G_IO_ERROR_PERMISSION_DENIED, "unknown host");
        return;
    }
    if (address.substr(origin.size()).starts_with("/media/")) {
        serve_media(request, address.substr(origin.size()), media);
        return;
    }
    const char* requested = webkit_uri_scheme_request_get_path(request);
    std::string_view path = requested != nullptr ? requested : "";
    // Mapped before the lookup, so that the bare origin also gets the policy header that is tied
    // to "/index.html" below.
    if (path.empty() || path == "/") {
        path = "/index.html";
    }
    const auto asset = page::find_asset(path);
    if (!asset) {
        fail(request, G_IO_ERROR_NOT_FOUND, "not found");
        return;
    }
    std::vector<unsigned char> data(asset->size);
    // Brotli reads this as the room in the buffer and writes back the length produced. Data longer
    // than the recorded size fails to decode, and shorter data is caught by the comparison.
    std::size_t size = data.size();
    if (BrotliDecoderDecompress(asset->brotli.size(), asset->brotli.data(), &size, data.data()) !=
            BROTLI_DECODER_RESULT_SUCCESS ||
        size != asset->size) {
        fail(request, G_IO_ERROR_INVALID_DATA, "damaged page file");
        return;
    }
    // Copies the data, since the vector is gone when this function returns.
    GBytes* bytes = g_bytes_new(data.data(), data.size());
    std::vector<std::pair<const char*, std::string>> headers;
    if (path == "/index.html") {
        headers.emplace_back("Content-Security-Policy", content_security_policy());
    }
    respond(request, bytes, std::string(asset->content_type), headers);
    g_bytes_unref(bytes);
}

}  // namespace

// Has to run before the page is loaded. The handler keeps the address of `media`, not a copy, and
// no destroy callback is given because the caller still owns it.
void register_page_scheme(WebKitWebContext* context, const MediaSource& media) {
    webkit_web_context_register_uri_scheme(context, page_scheme, serve,
                                           const_cast<MediaSource*>(&media),  // NOLINT: only read
                                           nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Lets WebKit treat the page as a secure origin, as it does https; the next call allows CORS
    // requests to the scheme.
    webkit_security_manager_register_uri_scheme_as_secure(security, page_scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, page_scheme);
}

}  // namespace quillnest::platform::gtk
