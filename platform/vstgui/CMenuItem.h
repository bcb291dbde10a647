#pragma once

#include "platform/vstgui/CBaseObject.h"

#include <string>

namespace VSTGUI {

class CBitmap;
class COptionMenu;

// One entry of an option menu: a title, a tag (-1 unless set), flags, an optional icon and an
// optional sub-menu (remembered while the item holds them).
class CMenuItem : public CBaseObject {
public:
    enum Flags : int32_t { kNoFlags = 0, kDisabled = 1 << 0, kTitle = 1 << 1, kChecked = 1 << 2, kSeparator = 1 << 3 };

    explicit CMenuItem(const std::string& title, const std::string& keycode = "", int32_t keyModifiers = 0,
                       CBitmap* icon = nullptr, int32_t flags = kNoFlags);
    CMenuItem(const std::string& title, COptionMenu* submenu, CBitmap* icon = nullptr);
    CMenuItem(const std::string& title, int32_t tag);
    CMenuItem(const CMenuItem& other);

    void setTitle(const std::string& title);
    const std::string& getTitle() const { return title_; }
    void setTag(int32_t tag) { tag_ = tag; }
    int32_t getTag() const { return tag_; }
    void setEnabled(bool state);
    bool isEnabled() const { return !(flags_ & kDisabled); }
    void setChecked(bool state);
    bool isChecked() const { return (flags_ & kChecked) != 0; }
    bool isSeparator() const { return (flags_ & kSeparator) != 0; }
    bool isTitle() const { return (flags_ & kTitle) != 0; }
    void setIsTitle(bool state);
    int32_t getFlags() const { return flags_; }
    void setIcon(CBitmap* icon);
    CBitmap* getIcon() const { return icon_; }
    void setSubmenu(COptionMenu* submenu);
    COptionMenu* getSubmenu() const { return submenu_; }
    const std::string& getKeycode() const { return keycode_; }
    int32_t getKeyModifiers() const { return keyModifiers_; }

    // An item the user can choose: enabled, not a separator or a title.
    bool isSelectable() const { return isEnabled() && !isSeparator() && !isTitle(); }

protected:
    ~CMenuItem() override;

private:
    std::string title_;
    std::string keycode_;
    int32_t keyModifiers_ = 0;
    int32_t flags_ = kNoFlags;
    int32_t tag_ = -1;
    CBitmap* icon_ = nullptr;
    COptionMenu* submenu_ = nullptr;
};

// A separator line ("-" as title, not selectable).
class CMenuItemSeparator : public CMenuItem {
public:
    CMenuItemSeparator() : CMenuItem("-", "", 0, nullptr, kSeparator) {}
};

}  // namespace VSTGUI
