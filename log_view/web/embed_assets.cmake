# Writes OUTPUT, a C++ file holding the bytes of every file MANIFEST lists
# ("path|kind|file" a line) as the table log_view/web_assets.h declares.
set(content_type_html "text/html; charset=utf-8")
set(content_type_javascript "text/javascript; charset=utf-8")
set(content_type_css "text/css; charset=utf-8")
set(content_type_text "text/plain; charset=utf-8")
file(STRINGS ${MANIFEST} lines)
set(arrays "")
set(table "")
set(index 0)
foreach(line IN LISTS lines)
  string(REPLACE "|" ";" fields "${line}")
  list(GET fields 0 path)
  list(GET fields 1 kind)
  set(type "${content_type_${kind}}")
  list(GET fields 2 file)
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
  string(APPEND arrays "const unsigned char kAsset${index}[] = {\n${bytes}\n};\n")
  string(APPEND table "    {\"${path}\", \"${type}\", kAsset${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}.new "// Generated at build time from the page's files; do not edit.
#include \"log_view/web_assets.h\"

namespace log_view {

namespace {

${arrays}
}  // namespace

const WebAsset kWebAssets[] = {
${table}};
const std::size_t kWebAssetCount = ${index};

}  // namespace log_view
")
file(RENAME ${OUTPUT}.new ${OUTPUT})
