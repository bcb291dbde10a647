/*
 * Holds one menu entry: its title, key shortcut, flag bits, tag, and optional icon and submenu.
 * The item keeps one reference to each icon and submenu it holds. setIcon and setSubmenu are the
 * only places that take or drop that reference, and the constructors, the copy constructor and the
 * destructor all go through them. Each title, whether given to a constructor or to setTitle,
 * passes through UTF8::sanitize.
 */
#include "platform/vstgui/CMenuItem.h"

#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/UTF8.h"

namespace VSTGUI {

CMenuItem::CMenuItem(const std::string& title, const std::string& keycode, int32_t keyModifiers, CBitmap* icon,
                     int32_t flags)
    : title_(UTF8::sanitize(title)), keycode_(keycode), keyModifiers_(keyModifiers), flags_(flags) {
    setIcon(icon);
}

CMenuItem::CMenuItem(const std::string& title, COptionMenu* submenu, CBitmap* icon) : title_(UTF8::sanitize(title)) {
    setIcon(icon);
    setSubmenu(submenu);
}

CMenuItem::CMenuItem(const std::string& title, int32_t tag) : title_(UTF8::sanitize(title)), tag_(tag) {}

CMenuItem::CMenuItem(const CMenuItem& other)
    : CBaseObject(other),
      title_(other.title_),
      keycode_(other.keycode_),
      keyModifiers_(other.keyModifiers_),
      flags_(other.flags_),
      tag_(other.tag_) {
    // The copy shares the same icon and submenu objects and takes its own reference to each, so
    // either item can be destroyed first.
    setIcon(other.icon_);
    setSubmenu(other.submenu_);
}

CMenuItem::~CMenuItem() {
    // Drops this item's references through the setters.
    setIcon(nullptr);
    setSubmenu(nullptr);
}

void CMenuItem::setTitle(const std::string& title) {
    title_ = UTF8::sanitize(title);
}

void CMenuItem::setEnabled(bool state) {
    // The flag is stored inverted: enabling clears kDisabled.
    flags_ = state ? (flags_ & ~kDisabled) : (flags_ | kDisabled);
}
void CMenuItem::setChecked(bool state) {
    flags_ = state ? (flags_ | kChecked) : (flags_ & ~kChecked);
}
void CMenuItem::setIsTitle(bool state) {
    flags_ = state ? (flags_ | kTitle) : (flags_ & ~kTitle);
}

void CMenuItem::setIcon(CBitmap* icon) {
    // Setting the object already held changes nothing. Otherwise the new object is remembered
    // before the old one is forgotten, and nullptr just releases the old one.
    if (icon == icon_)
        return;
    if (icon)
        icon->remember();
    if (icon_)
        icon_->forget();
    icon_ = icon;
}

void CMenuItem::setSubmenu(COptionMenu* submenu) {
    if (submenu == submenu_)
        return;
    if (submenu)
        submenu->remember();
    if (submenu_)
        submenu_->forget();
    submenu_ = submenu;
}

}  // namespace VSTGUI
