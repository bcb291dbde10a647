/*
 * Sends synthetic pointer and keyboard input to an X window through the XTEST extension. Key names
 * and typed text become keysyms, and `tapKeysym` finds a key code for each one, adding Shift for a
 * shifted level. If no key code gives the keysym, it borrows an unmapped code, remaps it, and lets
 * the optional `settle` callback run so clients pick up the new map. The borrowed code stays in
 * `spare` across taps and is reset to no keysyms after `type` and in the destructor. On success,
 * each public action calls XSync before returning.
 */
#include "tools/vst3host/XTestInput.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace skinthunder::vst3host {

namespace {

// The keysym of a code point: Latin-1 characters are their own keysyms; the others live at
// 0x1000000 + code point; a few control characters have keys of their own.
KeySym keysymOf(char32_t codePoint) {
    switch (codePoint) {
        case U'\n':
        case U'\r':
            return XK_Return;
        case U'\t':
            return XK_Tab;
        case 0x08:
            return XK_BackSpace;
        case 0x1b:
            return XK_Escape;
        default:
            break;
    }
    // For example, 'é' (0xe9) gives 0xe9 and '€' (0x20ac) gives 0x10020ac; control characters not
    // listed above also take the 0x1000000 form.
    if ((codePoint >= 0x20 && codePoint <= 0x7e) || (codePoint >= 0xa0 && codePoint <= 0xff)) {
        return codePoint;
    }
    return 0x1000000 + codePoint;
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

bool decodeUtf8(const std::string& text, std::u32string& codePoints) {
    codePoints.clear();
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t value = 0;
        // The lead byte sets the sequence length and its payload bits. 0xc0, 0xc1, 0xf5 and above,
        // and stray continuation bytes 0x80 to 0xbf are refused.
        if (lead < 0x80) {
            length = 1;
            value = lead;
        } else if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
            value = lead & 0x1f;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            value = lead & 0x0f;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            value = lead & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text fails.
        if (i + static_cast<size_t>(length) > text.size()) {
            return false;
        }
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xc0) != 0x80) {
                return false;
            }
            // For example, "é" is c3 a9: 0x03 << 6 | 0x29 = 0xe9.
            value = value << 6 | (next & 0x3f);
        }
        const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        // Refuses overlong forms (e0 80 80 decodes to 0, below 0x800), values past U+10FFFF and
        // UTF-16 surrogates. On failure, codePoints keeps what was decoded before the bad byte.
        if (value < minimum[length] || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) {
            return false;
        }
        codePoints.push_back(value);
        i += static_cast<size_t>(length);
    }
    return true;
}

XTestInput::XTestInput(Display* display, unsigned long window, std::function<void()> settle)
    : display(display), window(window), settle(std::move(settle)) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // Without XTEST, movePointer, button, key, type and holdKey all return false.
    hasExtension = display && XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor);
}

XTestInput::~XTestInput() {
    // Gives the borrowed key code its empty mapping back so the change does not outlive this
    // object.
    releaseSpareKeycode();
}

bool XTestInput::movePointer(int x, int y) {
    if (!hasExtension) {
        return false;
    }
    int rootX = 0, rootY = 0;
    Window child = 0;
    const int screen = DefaultScreen(display);
    // XTEST motion takes root-window coordinates, so the window-relative (x, y) is translated
    // first; the call fails if the translation does.
    if (!XTranslateCoordinates(display, window, RootWindow(display, screen), x, y, &rootX, &rootY, &child)) {
        return false;
    }
    XTestFakeMotionEvent(display, screen, rootX, rootY, CurrentTime);
    // XSync waits until the server has processed the event before returning.
    XSync(display, False);
    return true;
}

bool XTestInput::button(int button, bool press) {
    if (!hasExtension || button < 1 || button > 9) {
        return false;
    }
    XTestFakeButtonEvent(display, static_cast<unsigned>(button), press ? True : False, CurrentTime);
    XSync(display, False);
    return true;
}

bool XTestInput::keycodeEvent(unsigned keycode, bool press) {
    // No sync here; callers sync once after a whole press-and-release sequence.
    XTestFakeKeyEvent(display, keycode, press ? True : False, CurrentTime);
    return true;
}

bool XTestInput::key(const std::string& name) {
    if (!hasExtension || name.empty()) {
        return false;
    }
    // The key is what follows the last '+'; "+" alone or at the end ("shift++") is the plus key.
    std::string last = name;
    std::string prefix;
    // "shift++" gives key "+" with prefix "shift"; "ctrl+shift+a" gives key "a" with prefix
    // "ctrl+shift"; "a+" leaves an empty key and fails.
    if (name.size() >= 2 && name.compare(name.size() - 2, 2, "++") == 0) {
        last = "+";
        prefix = name.substr(0, name.size() - 2);
    } else if (name != "+" && name.rfind('+') != std::string::npos) {
        last = name.substr(name.rfind('+') + 1);
        prefix = name.substr(0, name.rfind('+'));
    }
    if (last.empty()) {
        return false;
    }
    std::vector<std::string> parts;
    // Splits the prefix at each '+'. An empty segment, as from "+ctrl+a", is an unknown modifier
    // and fails the call.
    for (size_t from = 0; !prefix.empty() && from <= prefix.size();) {
        const size_t plus = std::min(prefix.find('+', from), prefix.size());
        parts.push_back(prefix.substr(from, plus - from));
        from = plus + 1;
    }
    parts.push_back(last);
    std::vector<unsigned> modifiers;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string modifier = lower(parts[i]);
        KeySym keysym = NoSymbol;
        // Modifier names are case-insensitive; any other name fails before any event is sent.
        if (modifier == "ctrl" || modifier == "control") {
            keysym = XK_Control_L;
        } else if (modifier == "shift") {
            keysym = XK_Shift_L;
        } else if (modifier == "alt") {
            keysym = XK_Alt_L;
        } else if (modifier == "super") {
            keysym = XK_Super_L;
        } else {
            return false;
        }
        const KeyCode code = XKeysymToKeycode(display, keysym);
        if (!code) {
            return false;
        }
        modifiers.push_back(code);
    }
    // The last part is first tried as an X keysym name ("Return", "F5", "a"), otherwise it must be
    // exactly one UTF-8 character.
    KeySym keysym = XStringToKeysym(parts.back().c_str());
    if (keysym == NoSymbol) {
        std::u32string codePoints;
        if (!decodeUtf8(parts.back(), codePoints) || codePoints.size() != 1) {
            return false;
        }
        keysym = keysymOf(codePoints[0]);
    }
    // Modifiers are pressed in order and released in reverse, even when the tap fails.
    for (unsigned code : modifiers) {
        keycodeEvent(code, true);
    }
    const bool tapped = tapKeysym(keysym);
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) {
        keycodeEvent(*it, false);
    }
    XSync(display, False);
    return tapped;
}

bool XTestInput::type(const std::string& text) {
    std::u32string codePoints;
    if (!hasExtension || !decodeUtf8(text, codePoints)) {
        return false;
    }
    // Stops at the first character that no key code can produce.
    for (char32_t codePoint : codePoints) {
        if (!tapKeysym(keysymOf(codePoint))) {
            return false;
        }
    }
    XSync(display, False);
    // The borrowed key code is reused across all characters, then freed once the whole text is
    // sent.
    releaseSpareKeycode();
    return true;
}

bool XTestInput::holdKey(const std::string& keysymName, bool press) {
    const KeySym keysym = XStringToKeysym(keysymName.c_str());
    // Takes keysym names only, with no text fallback; a press leaves the key down until a call
    // with press false.
    const KeyCode code = keysym == NoSymbol || !hasExtension ? 0 : XKeysymToKeycode(display, keysym);
    if (!code) {
        return false;
    }
    keycodeEvent(code, press);
    XSync(display, False);
    return true;
}

// Presses and releases the key that gives `keysym`, with Shift when the keysym sits on the
// key's shifted level; borrows a spare key code for a keysym that no key gives.
bool XTestInput::tapKeysym(unsigned long keysym) {
    KeyCode code = XKeysymToKeycode(display, keysym);
    bool shift = false;
    if (code) {
        // Shift is added only when the keysym is absent from level 0 but present on level 1: XK_A
        // on a key whose levels are a and A is sent with Shift held.
        shift = XkbKeycodeToKeysym(display, code, 0, 0) != keysym && XkbKeycodeToKeysym(display, code, 0, 1) == keysym;
    } else {
        code = static_cast<KeyCode>(spareKeycode());
        if (!code) {
            return false;
        }
        // Both levels get the keysym, so the result does not depend on Shift, and shift stays
        // false on this path.
        KeySym both[2] = {keysym, keysym};
        XChangeKeyboardMapping(display, code, 2, both, 1);
        XSync(display, False);
        // Clients look the new map up only when they handle the key; let them do it before
        // the key code is given the next borrowed keysym.
        if (settle) {
            settle();
        }
    }
    const KeyCode shiftCode = shift ? XKeysymToKeycode(display, XK_Shift_L) : 0;
    if (shiftCode) {
        keycodeEvent(shiftCode, true);
    }
    keycodeEvent(code, true);
    keycodeEvent(code, false);
    if (shiftCode) {
        keycodeEvent(shiftCode, false);
    }
    XSync(display, False);
    // A second settle after a borrowed key lets clients handle it before the code is remapped for
    // the next keysym.
    if (code == spare && settle) {
        settle();
    }
    return true;
}

// A key code with no keysyms at all, kept for the rest of this object's typing.
unsigned XTestInput::spareKeycode() {
    if (spare) {
        return spare;
    }
    int minimum = 0, maximum = 0;
    XDisplayKeycodes(display, &minimum, &maximum);
    int perCode = 0;
    // The map holds perCode keysyms for each code from minimum to maximum.
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(minimum), maximum - minimum + 1, &perCode);
    if (!map) {
        return 0;
    }
    // Searches down from the highest code and takes the first whose every keysym slot is NoSymbol;
    // the result is 0 when none is free or the map cannot be read.
    for (int code = maximum; code >= minimum && !spare; --code) {
        bool empty = true;
        for (int k = 0; k < perCode; ++k) {
            empty = empty && map[(code - minimum) * perCode + k] == NoSymbol;
        }
        if (empty) {
            spare = static_cast<unsigned>(code);
        }
    }
    XFree(map);
    return spare;
}

void XTestInput::releaseSpareKeycode() {
    if (!spare || !display) {
        return;
    }
    KeySym none[2] = {NoSymbol, NoSymbol};
    // The code gets back the no-keysym mapping it had when chosen, and spare is reset so the next
    // borrow searches again.
    XChangeKeyboardMapping(display, static_cast<int>(spare), 2, none, 1);
    XSync(display, False);
    spare = 0;
}

}  // namespace skinthunder::vst3host
