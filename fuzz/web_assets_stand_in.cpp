// The page's files as the fuzz targets serve them: one small stand-in, since
// what a route answers from the compiled-in page does not depend on its bytes.
#include "log_view/web_assets.h"

namespace log_view {

namespace {

const unsigned char kPage[] = "<!doctype html><title>log-view</title>";

}  // namespace

const WebAsset kWebAssets[] = {{"/", "text/html; charset=utf-8", kPage, sizeof kPage - 1}};
const std::size_t kWebAssetCount = sizeof kWebAssets / sizeof kWebAssets[0];

}  // namespace log_view
