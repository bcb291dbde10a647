#pragma once

// The controls gallery: each family of controls adds its pages from its own source file
// with SKINTHUNDER_GALLERY_PAGE(name) { ... }, a function that renders PNG files into the
// given folder. The program runs every registered page in name order.

#include <functional>
#include <map>
#include <string>

namespace skinthunder::gallery {

using PageFunction = std::function<void(const std::string& folder)>;

inline std::map<std::string, PageFunction>& pages() {
    static std::map<std::string, PageFunction> registered;
    return registered;
}

struct PageRegistrar {
    PageRegistrar(const std::string& name, PageFunction page) { pages()[name] = std::move(page); }
};

}  // namespace skinthunder::gallery

#define SKINTHUNDER_GALLERY_PAGE(name)                                                          \
    static void gallery_page_##name(const std::string& folder);                                 \
    static const ::skinthunder::gallery::PageRegistrar gallery_registrar_##name(#name,           \
                                                                                 gallery_page_##name); \
    static void gallery_page_##name(const std::string& folder)
