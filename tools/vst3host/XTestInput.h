#pragma once

#include <functional>
#include <string>

typedef struct _XDisplay Display;

namespace skinthunder::vst3host {

// Pointer and key input made by the X server itself (the XTEST extension): the events reach
// whichever client owns the window under the pointer exactly as a user's would, with the
// server's own timestamps, crossing and focus events.
//
// Positions are in pixels of `window`. Keys are named as Xlib keysyms ("Return", "a",
// "BackSpace", "Left"), optionally after modifiers joined by '+' ("ctrl+a", "shift+Tab",
// "alt+F4"). Text may hold any Unicode character: one that the keyboard map lacks is put on a
// spare key code for as long as it is typed, as an input method would.
//
// `settle` is called after every step that other clients must see before the next one (a
// keyboard-map change); the editor host pumps its run loop there.
class XTestInput {
public:
    XTestInput(Display* display, unsigned long window, std::function<void()> settle);
    ~XTestInput();

    XTestInput(const XTestInput&) = delete;
    XTestInput& operator=(const XTestInput&) = delete;

    /** False when the server has no XTEST extension; every other call then fails. */
    bool available() const { return hasExtension; }

    bool movePointer(int x, int y);
    /** Button 1 left, 2 middle, 3 right, 4 to 7 wheel up, down, left, right, 8 and 9 extra. */
    bool button(int button, bool press);
    /** Presses and releases a named key with its modifiers. False for an unknown name. */
    bool key(const std::string& name);
    /** Types UTF-8 text, character by character. False for invalid UTF-8. */
    bool type(const std::string& text);
    /** Presses or releases one key by keysym name ("Shift_L"), to hold it over other steps. */
    bool holdKey(const std::string& keysymName, bool press);

private:
    bool tapKeysym(unsigned long keysym);
    bool keycodeEvent(unsigned keycode, bool press);
    unsigned spareKeycode();
    void releaseSpareKeycode();

    Display* display;
    unsigned long window;
    std::function<void()> settle;
    bool hasExtension = false;
    unsigned spare = 0;  // key code currently mapped to a borrowed keysym, 0 when none
};

/** The code points of a UTF-8 text; false when the text is not valid UTF-8. */
bool decodeUtf8(const std::string& text, std::u32string& codePoints);

}  // namespace skinthunder::vst3host
