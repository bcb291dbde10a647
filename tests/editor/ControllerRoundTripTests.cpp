// The editor over the real controller: the view the controller makes for "editor", parameter
// changes from the host reaching the window's controls through the parameter listener, the
// window's edits reaching the host as begin, perform and end, and the processor's reports
// reaching the window through the controller.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/source/updatehandler.h"
#include "controls/Knob.h"
#include "controls/Knob2.h"
#include "controls/Vumeter.h"
#include "controls/WaveformDisplay.h"
#include "editor/SkinthunderEditor.h"
#include "plugin/vst3/EditorPlugView.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/CTextLabel.h"
#include "platform/vstgui/ManualRunLoop.h"
#include "platform/vstgui/OffscreenPlatformFrame.h"
#include "plugin/vst3/SkinthunderController.h"
#include "tests/support/TempDir.h"
#include "tools/vst3host/ComponentHandler.h"
#include "tools/vst3host/HostContext.h"

namespace skinthunder::test {
namespace {

using namespace Steinberg;
using Edit = vst3host::ComponentHandler::Edit;

// Builds a real controller with a host context and a recording component handler, asks it for its
// "editor" view, and opens that view on an offscreen frame. plugView and editor are raw pointers
// into the view that `view` owns.
class ControllerRoundTripTest : public ::testing::Test {
protected:
    VSTGUI::ManualRunLoop runLoop;
    ScopedDataHome home;
    vst3host::HostContext context;
    vst3host::ComponentHandler handler;
    IPtr<SkinthunderController> controller;
    IPtr<IPlugView> view;
    EditorPlugView* plugView = nullptr;
    SkinthunderEditor* editor = nullptr;

    void SetUp() override {
        VSTGUI::RunLoop::setCurrent(&runLoop);
        // The update handler is process-wide, so it is installed only when no earlier test has
        // installed one.
        if (!FObject::getUpdateHandler())
            FObject::setUpdateHandler(UpdateHandler::instance());
        controller = owned(new SkinthunderController());
        ASSERT_EQ(controller->initialize(context.unknown()), kResultOk);
        controller->setComponentHandler(&handler);
        view = owned(controller->createView("editor"));
        ASSERT_TRUE(view);
        plugView = dynamic_cast<EditorPlugView*>(view.get());
        ASSERT_NE(plugView, nullptr);
        editor = dynamic_cast<SkinthunderEditor*>(&plugView->window());
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(plugView->open(nullptr, VSTGUI::PlatformType::kOffscreen));
        ASSERT_EQ(plugView->getFrame(), editor->getFrame()) << "the view holds the window's frame";
        // Drops whatever the handler recorded while the view was being set up, so each test sees
        // only the edits its own actions cause.
        handler.clear();
    }
    void TearDown() override {
        // The view is closed and released before the controller is detached from the handler and
        // terminated.
        if (plugView)
            plugView->close();
        view = nullptr;
        if (controller) {
            controller->setComponentHandler(nullptr);
            controller->terminate();
        }
        controller = nullptr;
        VSTGUI::RunLoop::setCurrent(nullptr);
    }

    VSTGUI::OffscreenPlatformFrame& window() { return *editor->getFrame()->getOffscreen(); }

    // Keeps the handler's edits of one parameter in arrival order, so begin, perform and end can
    // be checked by position.
    std::vector<Edit> editsOf(Vst::ParamID id) const {
        std::vector<Edit> out;
        for (const Edit& edit : handler.edits())
            if (edit.id == id)
                out.push_back(edit);
        return out;
    }
};

TEST_F(ControllerRoundTripTest, TheControllersEditorViewIsTheEditorAttachedToIt) {
    EXPECT_EQ(controller->getEditor(), static_cast<PluginToEditor*>(editor));
    IPtr<IPlugView> second = owned(controller->createView("editor"));
    EXPECT_TRUE(second);
    EXPECT_NE(second.get(), view.get()) << "two independent views";
    editor->close();
    // Closing the editor detaches it from the controller.
    EXPECT_EQ(controller->getEditor(), nullptr);
}

TEST_F(ControllerRoundTripTest, HostParameterChangesReachTheBoundControls) {
    const ControlRegistry& registry = editor->controlRegistry();
    EXPECT_EQ(controller->setParamNormalized(5, 0.3), kResultOk);
    EXPECT_FLOAT_EQ(registry.controlOf(5)->getValue(), 0.3f);
    // Only parameter 5's control follows the change; parameter 4's control keeps its default of
    // 1.0.
    EXPECT_FLOAT_EQ(registry.controlOf(4)->getValue(), 1.0f);

    controller->setParamNormalized(176, 0.4);
    EXPECT_FLOAT_EQ(editor->masterPage().views().masterVolume->getValue(), 0.4f);

    controller->setParamNormalized(112 + 9, 1.0);
    // The output menu maps a normalized value v to index v * 15, so 1.0 selects index 15; the
    // strip page's output menu follows it too.
    EXPECT_EQ(static_cast<VSTGUI::COptionMenu*>(registry.controlOf(121))->getCurrentIndex(), 15);
    EXPECT_EQ(editor->stripPage().views().outputMenu->getCurrentIndex(), 15);

    controller->setParamNormalized(188, 0.0);
    // Knob speed 0 spreads a knob's range over 512 pixels, giving a sensitivity of 64 / 512.
    EXPECT_DOUBLE_EQ(editor->mixerStrips().views().volumeKnobs[0]->getSensitivity(), 64.0 / 512.0);

    EXPECT_EQ(editor->stripPage().views().waveform->getDisplayMode(), 1) << "the default 1/3: WAVO";
    controller->setParamNormalized(208, 1.0);
    // The display mode is the value times 3: the default 1/3 gives mode 1, and 1.0 gives mode 3.
    EXPECT_EQ(editor->stripPage().views().waveform->getDisplayMode(), 3);

    // Closed, the window hears nothing more (and nothing breaks).
    editor->close();
    // The call still succeeds after the editor has closed.
    EXPECT_EQ(controller->setParamNormalized(5, 0.9), kResultOk);
}

// A drag on strip 1's volume knob: the host sees one edit of parameter 0 with each value.
TEST_F(ControllerRoundTripTest, AKnobDragReachesTheHostAsBeginPerformEnd) {
    // Strip 1's volume knob: the mixer strips start at (32, 220), and the knob centre lies 26
    // right and 40 down inside the strip. Its default is 1.0; 128 pixels cover the whole range, so
    // a drag 32 pixels down gives 1.0 - 0.25 = 0.75.
    const VSTGUI::CPoint centre(32 + 26, 220 + 40);
    window().mouseDown(centre, VSTGUI::kLButton);
    window().mouseMoved(VSTGUI::CPoint(centre.x, centre.y + 32), VSTGUI::kLButton);
    window().mouseUp(VSTGUI::CPoint(centre.x, centre.y + 32), VSTGUI::kLButton);

    const std::vector<Edit> edits = editsOf(0);
    // Exactly one begin, one perform and one end, and the performed value also lands in the
    // controller.
    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(edits[0].kind, Edit::Kind::Begin);
    EXPECT_EQ(edits[1].kind, Edit::Kind::Perform);
    EXPECT_DOUBLE_EQ(edits[1].value, 0.75);
    EXPECT_EQ(edits[2].kind, Edit::Kind::End);
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(0), 0.75);
}

// A menu's choice is a whole edit of its own.
TEST_F(ControllerRoundTripTest, AMenuChoiceReachesTheHostBracketed) {
    auto* output = static_cast<VSTGUI::COptionMenu*>(editor->controlRegistry().controlOf(112));
    output->setCurrent(2);
    // setCurrent only moves the menu; valueChanged is what reports it, and index 2 is sent as 2 /
    // 15.
    output->valueChanged();
    const std::vector<Edit> edits = editsOf(112);
    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(edits[0].kind, Edit::Kind::Begin);
    EXPECT_FLOAT_EQ(static_cast<float>(edits[1].value), 2.0f / 15.0f);
    EXPECT_EQ(edits[2].kind, Edit::Kind::End);
    EXPECT_FLOAT_EQ(static_cast<float>(controller->getParamNormalized(112)), 2.0f / 15.0f);
}

// The processor's display record, passed on by the controller, names the strips.
TEST_F(ControllerRoundTripTest, TheProcessorsReportsReachTheWindowThroughTheController) {
    // Zero-initialised, with only strip index 3 named, which the fourth mixer strip's label must
    // show.
    DisplayRecord record{};
    std::strcpy(record.stripName[3], "CLAP");
    auto message = context.createMessage("BinaryMessage");
    message->getAttributes()->setBinary("updateDisplay", &record, sizeof(record));
    EXPECT_EQ(controller->notify(message), kResultOk);
    EXPECT_EQ(editor->mixerStrips().views().stripNames[3]->getText(), "CLAP");

    // A left peak of 1.0 and a right peak of 0.0, sent as the master meter message.
    const float peaks[2] = {1.0f, 0.0f};
    auto meter = context.createMessage("BinaryMessage");
    meter->getAttributes()->setBinary("processmastervumeter", peaks, sizeof(peaks));
    EXPECT_EQ(controller->notify(meter), kResultOk);
    EXPECT_FLOAT_EQ(editor->masterPage().views().leftMeter->getValue(), 0.707f);
}

}  // namespace
}  // namespace skinthunder::test
