// The page's files, compiled into the program at build time: the routes
// serve this table, and what links them supplies it (the program the page's
// log_view_page, generated from log_view/web and the chart library's
// package; the fuzz target a small stand-in).
#pragma once

#include <cstddef>

namespace log_view {

struct WebAsset {
    const char* path;         // where it is served, e.g. "/app.js"
    const char* contentType;  // e.g. "text/javascript; charset=utf-8"
    const unsigned char* bytes;
    std::size_t size;
};

extern const WebAsset kWebAssets[];
extern const std::size_t kWebAssetCount;

}  // namespace log_view
