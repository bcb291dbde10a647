/*
 * Turns a dropped `text/uri-list` into local file paths. parseUriList cuts the text into lines,
 * trims them, skips blanks and comments, and hands each remaining line to fileUriToPath. That
 * function checks the scheme and any host without regard to case, cuts off a query or fragment,
 * and percent-decodes what is left into the path. Lines that fail any check are only counted.
 */
#include "platform/vstgui/x11/UriList.h"

#include "platform/os/StringFunctions.h"

#include <cctype>

namespace VSTGUI {
namespace X11 {

namespace {

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    // Each byte goes through unsigned char so that bytes above 127 never reach tolower as negative
    // values.
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool percentDecode(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A '%' needs two characters after it: in "a%2" the '%' is at 1 of size 3, and 1 + 2 >= 3
        // refuses it.
        if (i + 2 >= text.size())
            return false;
        const int high = skinthunder::os::hexDigitValue(text[i + 1]);
        const int low = skinthunder::os::hexDigitValue(text[i + 2]);
        if (high < 0 || low < 0)
            return false;
        // For "%2F", high 2 and low 15 give 2 * 16 + 15 = 47, the byte '/'.
        const char byte = static_cast<char>(high * 16 + low);
        if (byte == '\0')
            return false;
        out += byte;
        i += 2;
    }
    return true;
}

}  // namespace

bool fileUriToPath(std::string_view uri, std::string_view hostName, std::string& path) {
    constexpr std::string_view kScheme = "file:";
    if (uri.size() < kScheme.size() || !equalsNoCase(uri.substr(0, kScheme.size()), kScheme))
        return false;
    std::string_view rest = uri.substr(kScheme.size());
    const size_t end = rest.find_first_of("?#");
    if (end != std::string_view::npos)
        rest = rest.substr(0, end);
    // Without "//" there is no host part, as in "file:/a b", and the path starts right after the
    // scheme.
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const size_t slash = rest.find('/');
        if (slash == std::string_view::npos)
            return false;
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && !equalsNoCase(host, "localhost") && (hostName.empty() || !equalsNoCase(host, hostName)))
            return false;
        rest.remove_prefix(slash);
    }
    if (rest.empty() || rest[0] != '/')
        return false;
    return percentDecode(rest, path);
}

std::vector<std::string> parseUriList(std::string_view text, std::string_view hostName, size_t* refused) {
    std::vector<std::string> paths;
    size_t left = 0;
    while (!text.empty()) {
        const size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        // A last line without a newline is still read, and the loop then ends.
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (line.empty() || line.front() == '#')
            continue;
        std::string path;
        if (fileUriToPath(line, hostName, path))
            paths.push_back(std::move(path));
        else
            ++left;
    }
    if (refused)
        *refused = left;
    return paths;
}

}  // namespace X11
}  // namespace VSTGUI
