// The kit's VST2 editor base with a small editor of its own on a small effect: opened through
// effEditOpen into a host's X11 window, idled by the host, seen on the screen, closed, and
// again; its rectangle, the run loop it drives, and its way to the host.

#include "platform/vst2/AEffGUIEditor.h"
#include "platform/vst2/AudioEffectX.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/IPlatformRunLoop.h"
#include "tests/vst2/HostWindow.h"
#include "tools/vst2host/Host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace skinthunder::nkstest {
namespace {

using namespace VSTGUI;

// The editor's rectangle, its frame and the host window all share this size.
constexpr int kWidth = 200;
constexpr int kHeight = 120;
// The same colour open() sets as the frame background (0xC8, 0x28, 0x28), packed as 0xRRGGBB to
// compare with alpha-masked screenshot pixels.
constexpr uint32_t kColour = 0xC82828;  // what the editor paints

class PaintingEditor final : public AEffGUIEditor {
public:
    // effEditGetRect reports rect; top and left stay 0.
    explicit PaintingEditor(AudioEffectX* effect) : AEffGUIEditor(effect) {
        rect.right = kWidth;
        rect.bottom = kHeight;
    }
    bool open(void* parent, const PlatformType& type) override {
        frame = new CFrame(CRect(0, 0, kWidth, kHeight), this);
        frame->setBackgroundColor(CColor(0xC8, 0x28, 0x28, 255));
        // When the frame cannot open in the parent, it is released and the pointer cleared, so a
        // later close() does nothing and opens counts only successful opens.
        if (!frame->open(parent, type)) {
            frame->forget();
            frame = nullptr;
            return false;
        }
        ++opens;
        return true;
    }
    void close() override {
        if (!frame)
            return;
        frame->close();
        // Clearing frame makes a second close() a no-op.
        frame = nullptr;
    }
    void onIdle() override { ++idles; }

    int opens = 0;
    int idles = 0;
};

class SmallEffect final : public AudioEffectX {
public:
    // The effect has one program and one parameter, and it owns its painting editor from
    // construction on.
    explicit SmallEffect(audioMasterCallback host) : AudioEffectX(host, 1, 1) { setEditor(new PaintingEditor(this)); }
    void processReplacing(float**, float**, VstInt32) override {}
    // The cast holds because the only editor ever set is a PaintingEditor.
    PaintingEditor& paintingEditor() { return *static_cast<PaintingEditor*>(getEditor()); }
};

struct Session {
    // The effect is a raw pointer that effClose disposes of. The window is created here, and any
    // failure text is kept in error for the tests' ASSERTs.
    Session() : effect(new SmallEffect(&vst2host::Host::callback)) {
        host.attach(effect->getAeffect());
        window = HostWindow::create(kWidth, kHeight, error);
    }
    ~Session() {
        // A test that closes the effect itself sets effect to null, so the effect is not closed a
        // second time here.
        if (effect)
            dispatch(effClose);
    }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr) {
        AEffect* e = effect->getAeffect();
        return e->dispatcher(e, opcode, index, value, ptr, 0.0f);
    }
    void idle(double milliseconds) {
        // Sends effEditIdle again and again for the given time while the host window runs.
        HostWindow::idleFor([this] { dispatch(effEditIdle); }, milliseconds);
    }

    vst2host::Host host;
    SmallEffect* effect;
    std::string error;
    std::unique_ptr<HostWindow> window;
};

TEST(GuiEditorBaseTest, TheEditorOpensInTheHostsWindowShowsAndClosesAgainAndAgain) {
    Session s;
    ASSERT_TRUE(s.window) << s.error;
    EXPECT_EQ(s.effect->getAeffect()->flags & effFlagsHasEditor, effFlagsHasEditor);
    ERect* rect = nullptr;
    ASSERT_EQ(s.dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, kHeight);
    EXPECT_EQ(rect->right, kWidth);

    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(s.dispatch(effEditOpen, 0, 0, s.window->parentPointer()), 1);
        // A second open while one is already open returns 0.
        EXPECT_EQ(s.dispatch(effEditOpen, 0, 0, s.window->parentPointer()), 0) << "already open";
        const int idlesBefore = s.effect->paintingEditor().idles;
        // Idled until it shows its colour: a loaded machine may take a while to draw it.
        vst3host::Screenshot image;
        // Polls for up to 80 rounds of 50 ms, 4000 ms in all, and stops as soon as the centre
        // pixel shows the colour.
        for (int wait = 0; wait < 80; ++wait) {
            s.idle(50);
            ASSERT_TRUE(s.window->screenshot(image, s.error)) << s.error;
            if ((image.at(kWidth / 2, kHeight / 2) & 0xFFFFFF) == kColour)
                break;
        }
        EXPECT_GT(s.effect->paintingEditor().idles, idlesBefore) << "the open editor does its idle work";
        EXPECT_EQ(image.at(kWidth / 2, kHeight / 2) & 0xFFFFFF, kColour);
        // A pixel near the bottom-left corner shows the frame fills the host window, not only its
        // centre.
        EXPECT_EQ(image.at(3, kHeight - 3) & 0xFFFFFF, kColour);
        EXPECT_EQ(s.dispatch(effEditClose), 1);
        const int idles = s.effect->paintingEditor().idles;
        s.idle(20);
        // Idling for 20 ms after effEditClose must not raise the idle count.
        EXPECT_EQ(s.effect->paintingEditor().idles, idles) << "a closed editor does no idle work";
        EXPECT_EQ(RunLoop::getCurrent() != nullptr, true) << "the editor's run loop stays while it exists";
    }
    EXPECT_EQ(s.effect->paintingEditor().opens, 10);
    // A null parent window is refused with 0.
    EXPECT_EQ(s.dispatch(effEditOpen, 0, 0, nullptr), 0) << "no parent window";
}

// Closing the effect with the window open closes the editor first; the run loop goes with the
// last editor.
TEST(GuiEditorBaseTest, ClosingTheEffectClosesItsOpenEditor) {
    Session s;
    ASSERT_TRUE(s.window) << s.error;
    ASSERT_EQ(s.dispatch(effEditOpen, 0, 0, s.window->parentPointer()), 1);
    s.idle(30);
    s.dispatch(effClose);
    // Cleared so the Session destructor does not send effClose again.
    s.effect = nullptr;
    EXPECT_EQ(RunLoop::getCurrent(), nullptr);
}

TEST(GuiEditorBaseTest, TheEditorReachesItsHostThroughTheEffect) {
    Session s;
    PaintingEditor& editor = s.effect->paintingEditor();
    s.host.vendor = "Acme";
    s.host.product = "Tracker";
    EXPECT_EQ(editor.getHostVendor(), "Acme");
    EXPECT_EQ(editor.getHostProduct(), "Tracker");
    EXPECT_TRUE(editor.sizeWindow(300, 200));
    // sizeWindow passes the new size to the host, which records it, and reports the host's
    // acceptance.
    EXPECT_EQ(s.host.lastWindowSize(), (std::pair<VstInt32, VstInt32>{300, 200}));
    s.host.acceptSizeWindow = false;
    // Once the host refuses window sizes, sizeWindow returns false.
    EXPECT_FALSE(editor.sizeWindow(400, 250));
    editor.beginEdit(0);
    editor.endEdit(0);
    const auto edits = s.host.edits();
    ASSERT_EQ(edits.size(), 2u);
    // The editor's begin and end edits reach the host as kinds 1 and 3, with no automation in
    // between.
    EXPECT_EQ(edits[0].kind, 1);
    EXPECT_EQ(edits[1].kind, 3);
}

}  // namespace
}  // namespace skinthunder::nkstest
