#pragma once

// The editor of a VST2 plug-in as the host sees it through the effect's dispatcher: its
// rectangle, opening into a parent window, closing, idle calls and keys. A plug-in's editor
// derives from this class and registers itself with `AudioEffect::setEditor`, which announces
// the editor to the host (effFlagsHasEditor).

#include "platform/vst2/AEffect.h"

class AudioEffect;

class AEffEditor {
public:
    explicit AEffEditor(AudioEffect* effect = nullptr) : effect(effect) {}
    virtual ~AEffEditor() = default;

    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    AudioEffect* getEffect() const { return effect; }

    // Hands out the editor's rectangle through `rect` (never null here); false when there is
    // none to give.
    virtual bool getRect(ERect** rect) {
        *rect = nullptr;
        return false;
    }
    // Opens the editor inside the host's window `ptr`; true when it is open.
    virtual bool open(void* ptr) {
        systemWindow = ptr;
        return false;
    }
    virtual void close() { systemWindow = nullptr; }
    virtual bool isOpen() { return systemWindow != nullptr; }
    // The host's periodic call while the editor is open (main thread).
    virtual void idle() {}
    virtual bool onKeyDown(VstKeyCode& /*key*/) { return false; }
    virtual bool onKeyUp(VstKeyCode& /*key*/) { return false; }
    virtual bool setKnobMode(VstInt32 /*mode*/) { return false; }

protected:
    AudioEffect* effect;
    void* systemWindow = nullptr;
};
