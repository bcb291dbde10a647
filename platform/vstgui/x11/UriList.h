#pragma once

// The file paths of a dropped `text/uri-list`.

#include <string>
#include <string_view>
#include <vector>

namespace VSTGUI {
namespace X11 {

// The local path of a `file:` URI: "file:///a%20b" and "file://localhost/a%20b" give "/a b";
// a host part other than "localhost" or `hostName` (this machine's name, either case) names a
// file elsewhere and is refused, as are URIs of other schemes, broken percent escapes, relative
// paths and paths that would hold a NUL byte. A query or fragment ends the path.
bool fileUriToPath(std::string_view uri, std::string_view hostName, std::string& path);

// The paths of every local file URI of a uri-list (lines separated by CR LF or LF; lines that
// start with '#' are comments). `refused` counts the URIs left out.
std::vector<std::string> parseUriList(std::string_view text, std::string_view hostName, size_t* refused = nullptr);

}  // namespace X11
}  // namespace VSTGUI
