#pragma once

// The editor's window driven as a person drives it, for the tests of its behaviour: clicks,
// double and right clicks, typing, keys, drops of files and texts, menus chosen with the mouse
// or the keyboard, and file dialogs answered as a person answers them. Payloads are written
// out byte by byte here, as the message protocol lays them out, so the tests never compare
// the editor's encoders with themselves.

#include <cstdint>
#include <string>
#include <vector>

#include "controls/MessageView.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/DragData.h"
#include "platform/vstgui/VstKeyCode.h"
#include "tests/editor/support/EditorFixture.h"
#include "tests/editor/support/ScriptedFileDialogs.h"

namespace skinthunder::test {

using Bytes = std::vector<uint8_t>;
using Command = RecordingLink::Command;
using Commands = std::vector<Command>;

inline void appendLe(Bytes& out, uint64_t value, int size) {
    for (int i = 0; i < size; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// int32 strip, int32 flag, the text, a zero byte.
inline Bytes stripText(int32_t strip, int32_t flag, const std::string& text) {
    Bytes out;
    appendLe(out, static_cast<uint32_t>(strip), 4);
    appendLe(out, static_cast<uint32_t>(flag), 4);
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
    return out;
}

inline Bytes textWithZero(const std::string& text) {
    Bytes out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

inline Command intCommand(const std::string& name, int64_t value) {
    return {"int " + name + " " + std::to_string(value), {}};
}
inline Command binaryCommand(const std::string& name, Bytes bytes) {
    return {"binary " + name, std::move(bytes)};
}

// The preset file of this program for a state, byte by byte: "VST3", version 1, the class id,
// the list offset N + 80, the state, the controller block (3 and 24 zeros), the chunk list.
inline Bytes presetFileOf(const Bytes& state) {
    const uint64_t n = state.size();
    Bytes out = {'V', 'S', 'T', '3'};
    appendLe(out, 1, 4);
    const std::string id = "565354736B6E74536B696E7468756E64";
    out.insert(out.end(), id.begin(), id.end());
    appendLe(out, n + 80, 8);
    out.insert(out.end(), state.begin(), state.end());
    appendLe(out, 3, 8);
    out.insert(out.end(), 24, 0);
    for (char c : std::string("List"))
        out.push_back(static_cast<uint8_t>(c));
    appendLe(out, 2, 4);
    for (char c : std::string("Comp"))
        out.push_back(static_cast<uint8_t>(c));
    appendLe(out, 48, 8);
    appendLe(out, n, 8);
    for (char c : std::string("Cont"))
        out.push_back(static_cast<uint8_t>(c));
    appendLe(out, 48 + n, 8);
    appendLe(out, 32, 8);
    return out;
}

class BehaviourFixture : public EditorFixture {
protected:
    ScriptedFileDialogs dialogs;

    // Window points of the layout: strip s's mixer point (x, y) inside its strip.
    static VSTGUI::CPoint inStrip(int32_t s, double x, double y) { return {32 + 54.0 * s + x, 220 + y}; }

    void click(const VSTGUI::CPoint& p, int32_t buttons = VSTGUI::kLButton) {
        window().mouseDown(p, buttons);
        window().mouseUp(p, buttons & ~(VSTGUI::kDoubleClick | VSTGUI::kModifierMask));
    }
    void doubleClick(const VSTGUI::CPoint& p) {
        click(p);
        click(p, VSTGUI::kLButton | VSTGUI::kDoubleClick);
    }
    void rightClick(const VSTGUI::CPoint& p) { click(p, VSTGUI::kRButton); }

    void key(uint8_t virt) {
        VSTGUI::VstKeyCode code;
        code.virt = virt;
        window().keyDown(code);
        window().keyUp(code);
    }
    // Replaces the selected text of an edit (a rename selects all at its start) and commits.
    void typeAndReturn(const std::string& text) {
        window().typeText(text);
        key(VSTGUI::VKEY_RETURN);
    }

    // A pop-up menu's entry chosen with the mouse: `where` is where it popped up; rows are 18
    // high below a one-pixel frame.
    void clickMenuEntry(const VSTGUI::CPoint& where, int32_t index) {
        click(VSTGUI::CPoint(where.x + 30, where.y + 1 + 18 * index + 9));
    }
    // The same with the keyboard: Down to the `steps`th selectable entry, then Return.
    void chooseWithKeys(int32_t steps) {
        for (int32_t i = 0; i < steps; ++i)
            key(VSTGUI::VKEY_DOWN);
        key(VSTGUI::VKEY_RETURN);
    }

    // A drag entering the window, moving and dropped at `where`.
    bool drop(const VSTGUI::DataPackage& data, const VSTGUI::CPoint& where, int32_t modifiers = 0,
              VSTGUI::DragOperation* answer = nullptr) {
        VSTGUI::DragEventData event{&data, where, VSTGUI::CButtonState(modifiers)};
        frame()->platformOnDragEnter(event);
        const VSTGUI::DragOperation moved = frame()->platformOnDragMove(event);
        if (answer)
            *answer = moved;
        return frame()->platformOnDrop(event);
    }

    // The message overlay's text while it shows, else "".
    std::string shownMessage() const {
        MessageView* message = editor->views().messageView;
        return message && message->isVisible() ? message->getMessage() : "";
    }
    bool modalShown() const { return frame()->getModalView() != nullptr; }
};

}  // namespace skinthunder::test
