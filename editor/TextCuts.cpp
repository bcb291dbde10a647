/*
 * Cuts and shortens UTF-8 text without splitting a character, judging each byte by whether it is a
 * continuation byte of the form 10xxxxxx. cutAtCodePoint steps back from a byte limit to a
 * character start; presetNameFromEdit swaps out characters not allowed in file names, falls back
 * to the current name, cuts to 24 bytes and zero-pads; shortenedForDisplay counts characters
 * through characterStarts.
 */
#include "editor/TextCuts.h"

#include <algorithm>
#include <vector>

namespace skinthunder {

namespace {

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The byte offsets where the text's characters start.
std::vector<std::size_t> characterStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!isContinuation(static_cast<unsigned char>(text[i])))
            starts.push_back(i);
    return starts;
}

}  // namespace

std::string cutAtCodePoint(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes)
        return std::string(text);
    std::size_t end = maxBytes;
    // Safe to read text[end] because the text is longer than maxBytes. For "abcdé" (six bytes) cut
    // to five, text[5] continues the é, so the cut steps back to 4 and gives "abcd".
    while (end > 0 && isContinuation(static_cast<unsigned char>(text[end])))
        --end;
    return std::string(text.substr(0, end));
}

std::string stripNameFromEdit(std::string_view typed) {
    return cutAtCodePoint(typed, kStripNameBytes);
}

std::array<std::uint8_t, kPresetNameBytes> presetNameFromEdit(std::string_view typed, std::string_view currentName) {
    std::string name(typed);
    for (char& c : name)
        if (std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos)
            c = ' ';
    if (name.empty())
        name = std::string(currentName);
    name = cutAtCodePoint(name, kPresetNameBytes);
    std::array<std::uint8_t, kPresetNameBytes> bytes{};
    // At most 24 bytes after the cut, so the copy fits, and the rest of the array stays zero.
    std::copy(name.begin(), name.end(), bytes.begin());
    return bytes;
}

std::string shortenedForDisplay(std::string_view path, std::size_t longest, std::size_t ends) {
    const std::vector<std::size_t> starts = characterStarts(path);
    // The second test keeps the indexes valid when `longest` is below 2 * ends. With 100
    // characters and ends 30, the head runs up to the start of character 30 and the tail from
    // character 70.
    if (starts.size() <= longest || starts.size() < 2 * ends)
        return std::string(path);
    const std::size_t headEnd = starts[ends];
    const std::size_t tailStart = starts[starts.size() - ends];
    return std::string(path.substr(0, headEnd)) + "..." + std::string(path.substr(tailStart));
}

}  // namespace skinthunder
