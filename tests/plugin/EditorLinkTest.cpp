// The editor's link to the plug-in in VST3: it reads and edits parameters through the
// controller and the host, sends commands straight to the processor (the replies arrive
// through the controller before the send returns), tells the host's name, and connects the
// editor to the processor's reports and to the parameter changes until it disconnects.

#include "plugin/vst3/ControllerEditorLink.h"
#include "plugin/vst3/SkinthunderController.h"
#include "plugin/vst3/Vellumkit3.h"
#include "tests/plugin/ControllerTestSupport.h"
#include "tests/support/TempDir.h"
#include "tools/vst3host/ComponentHandler.h"
#include "tools/vst3host/HostContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Steinberg;
using skinthunder::ControllerEditorLink;
using skinthunder::SkinthunderController;
using skinthunder::Vellumkit3;
using skinthunder::test::RecordingEditor;
using skinthunder::test::RecordingTarget;
using Edit = skinthunder::vst3host::ComponentHandler::Edit;
namespace command = skinthunder::command;

// A host application whose name holds a character beyond one byte; messages come from the
// headless host's context. Host-owned.
class NamedHost final : public Vst::IHostApplication {
public:
    // The name is kept as UTF-16 code units and copied out unchanged by getName.
    explicit NamedHost(std::u16string hostName) : name(std::move(hostName)) {}

    // At most 127 units are copied, so the terminating zero lands no later than index 127 of the
    // 128-unit buffer. A longer name is cut at 127.
    tresult PLUGIN_API getName(Vst::String128 out) override {
        size_t i = 0;
        for (; i < name.size() && i < 127; ++i)
            out[i] = static_cast<Vst::TChar>(name[i]);
        out[i] = 0;
        return kResultOk;
    }
    // Objects the plug-in asks the host to create, such as messages, come from the headless host's
    // context.
    tresult PLUGIN_API createInstance(TUID cid, TUID iid, void** obj) override {
        return messages.createInstance(cid, iid, obj);
    }
    // Only the host-application and base interfaces are answered. For any other id the out pointer
    // is set to null and kNoInterface is returned.
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        if (FUnknownPrivate::iidEqual(iid, Vst::IHostApplication::iid) ||
            FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // Reference counts stay fixed at 1, so the object is never deleted through release and lives
    // as long as the test keeps it.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    std::u16string name;
    skinthunder::vst3host::HostContext messages;
};

// A processor and a controller in this process, connected as a host connects them, the
// controller telling its edits to a recording component handler.
class LinkedPlugin {
public:
    // owned() adopts the reference each new object starts with. Both sides are initialized with
    // the same headless context, then connected both ways. Only after that does the controller get
    // the recording handler for its edits.
    explicit LinkedPlugin(SkinthunderController::Variant variant = SkinthunderController::Variant::Vst3)
        : processor(owned(new Vellumkit3)), controller(owned(new SkinthunderController(variant))) {
        skinthunder::test::ensureUpdateHandler();
        EXPECT_EQ(processor->initialize(context.unknown()), kResultOk);
        EXPECT_EQ(controller->initialize(context.unknown()), kResultOk);
        processor->connect(controller);
        controller->connect(processor);
        controller->setComponentHandler(&handler);
    }

    // Teardown runs in reverse: the handler is detached first, the two sides are disconnected,
    // then the controller and the processor are terminated.
    ~LinkedPlugin() {
        controller->setComponentHandler(nullptr);
        processor->disconnect(controller);
        controller->disconnect(processor);
        controller->terminate();
        processor->terminate();
    }

    skinthunder::test::ScopedDataHome home;
    skinthunder::vst3host::HostContext context;
    skinthunder::vst3host::ComponentHandler handler;
    IPtr<Vellumkit3> processor;
    IPtr<SkinthunderController> controller;
};

TEST(EditorLinkTest, ParameterReadsAndEditsGoThroughTheControllerToTheHost) {
    LinkedPlugin plugin;
    ControllerEditorLink link(plugin.controller);

    // Id 0 reads 1.0 and id 16 reads 0.5. Id 183 and -1 have no parameter and read 0.0.
    EXPECT_EQ(link.readParamNormalized(0), 1.0) << "Volume 1 at its default";
    EXPECT_EQ(link.readParamNormalized(16), 0.5) << "Pitch 1 at its default";
    EXPECT_EQ(link.readParamNormalized(183), 0.0) << "an id without a parameter";
    EXPECT_EQ(link.readParamNormalized(-1), 0.0);

    // Begin, perform and end each reach the handler as one edit, in that order.
    link.beginEdit(16);
    EXPECT_TRUE(link.performEdit(16, 0.25));
    link.endEdit(16);
    ASSERT_EQ(plugin.handler.edits().size(), 3u);
    EXPECT_EQ(plugin.handler.edits()[0].kind, Edit::Kind::Begin);
    EXPECT_EQ(plugin.handler.edits()[1].kind, Edit::Kind::Perform);
    EXPECT_EQ(plugin.handler.edits()[1].id, 16u);
    EXPECT_EQ(plugin.handler.edits()[1].value, 0.25);
    EXPECT_EQ(plugin.handler.edits()[2].kind, Edit::Kind::End);
    // The controller keeps the performed value as well, so the link reads it back.
    EXPECT_EQ(plugin.controller->getParamNormalized(16), 0.25);
    EXPECT_EQ(link.readParamNormalized(16), 0.25);

    plugin.handler.clear();
    // A refused edit records nothing at the handler, whether it names no parameter or carries NaN.
    EXPECT_FALSE(link.performEdit(183, 0.5)) << "no parameter: nothing to tell the host";
    EXPECT_FALSE(link.performEdit(16, std::nan(""))) << "no number: nothing to tell the host";
    EXPECT_TRUE(plugin.handler.edits().empty());

    // The host learns the value the parameter took, within 0..1.
    EXPECT_TRUE(link.performEdit(16, 1.5));
    // The 1.5 sent is reported as 1.0 and read back as 1.0.
    ASSERT_EQ(plugin.handler.edits().size(), 1u);
    EXPECT_EQ(plugin.handler.edits()[0].value, 1.0);
    EXPECT_EQ(link.readParamNormalized(16), 1.0);
}

TEST(EditorLinkTest, AValueTheAaxCacheIgnoresIsNotPerformed) {
    LinkedPlugin plugin(SkinthunderController::Variant::Aax);
    ControllerEditorLink link(plugin.controller);
    // In the Aax variant, a value equal to the cached 0.0 is refused, even though the parameter
    // reads 1.0.
    EXPECT_FALSE(link.performEdit(0, 0.0)) << "the cache starts at 0.0";
    EXPECT_TRUE(plugin.handler.edits().empty());
    EXPECT_EQ(link.readParamNormalized(0), 1.0);
    EXPECT_TRUE(link.performEdit(0, 0.5));
    ASSERT_EQ(plugin.handler.edits().size(), 1u);
    EXPECT_EQ(plugin.handler.edits()[0].value, 0.5);
}

TEST(EditorLinkTest, CommandsReachTheProcessorAndTheirRepliesArriveBeforeTheSendReturns) {
    LinkedPlugin plugin;
    ControllerEditorLink link(plugin.controller);
    RecordingEditor editor;
    RecordingTarget target;
    link.connectEditor(editor, target);

    // "getchunk" answers failure, yet its reply is already in the editor's copy.
    EXPECT_FALSE(link.sendIntMessage(command::kGetChunk, 1));
    // The chunk must be longer than 16 bytes plus 9472, where 9472 is 1184 × 8. Its first two
    // 8-byte values are 8 and 1184.
    ASSERT_GT(editor.componentState.size(), 16u + 9472u);
    int64_t version = 0;
    int64_t count = 0;
    std::memcpy(&version, editor.componentState.data(), 8);
    std::memcpy(&count, editor.componentState.data() + 8, 8);
    EXPECT_EQ(version, 8);
    EXPECT_EQ(count, 1184);

    // The send answers failure while the table has already arrived: entry 36 holds 0 and entry 51
    // holds 15.
    EXPECT_FALSE(link.sendIntMessage(command::kGetMidiAssign, 1));
    EXPECT_EQ(editor.receivedTable[36], 0);
    EXPECT_EQ(editor.receivedTable[51], 15);

    const uint8_t any = 0;
    EXPECT_TRUE(link.sendBinaryMessage(command::kNeedUpdateDisplay, &any, 1)) << "answered success";
    const std::vector<uint8_t> missing = skinthunder::StripTextRecord{2, 0, "/no/such.wav"}.encode();
    EXPECT_FALSE(
        link.sendBinaryMessage(command::kImportCustomWav, missing.data(), static_cast<uint32_t>(missing.size())));

    // Without the processor on the other end nothing is sent.
    plugin.controller->disconnect(plugin.processor);
    EXPECT_FALSE(link.sendBinaryMessage(command::kNeedUpdateDisplay, &any, 1));
    link.disconnectEditor();
}

TEST(EditorLinkTest, TheHostsNameIsNarrowedToItsLowBytes) {
    NamedHost host(u"Live \u0141ive");  // U+0141: low byte 0x41, "A"
    IPtr<SkinthunderController> controller = owned(new SkinthunderController());
    skinthunder::test::ensureUpdateHandler();
    ASSERT_EQ(controller->initialize(&host), kResultOk);
    ControllerEditorLink link(controller);
    // Each UTF-16 unit keeps only its low byte, so U+0141 turns into 'A'.
    EXPECT_EQ(link.getHostName(), "Live Aive");
    controller->terminate();

    IPtr<SkinthunderController> alone = owned(new SkinthunderController());
    // A controller that was never initialized has no host and gives an empty name.
    EXPECT_EQ(ControllerEditorLink(alone).getHostName(), "") << "no host context";
}

TEST(EditorLinkTest, WithoutAControllerEverythingAnswersNothing) {
    // With no controller, reads give 0.0, sends and edits give false, the host name is empty, and
    // the editor gets no calls.
    ControllerEditorLink link(nullptr);
    RecordingEditor editor;
    RecordingTarget target;
    link.connectEditor(editor, target);
    EXPECT_EQ(link.readParamNormalized(0), 0.0);
    EXPECT_FALSE(link.performEdit(0, 0.5));
    EXPECT_FALSE(link.sendIntMessage(command::kGetChunk, 1));
    const uint8_t any = 0;
    EXPECT_FALSE(link.sendBinaryMessage(command::kNeedUpdateDisplay, &any, 1));
    EXPECT_EQ(link.getHostName(), "");
    link.idle();
    link.disconnectEditor();
    EXPECT_TRUE(editor.calls.empty());
}

TEST(EditorLinkTest, AConnectedEditorHearsReportsAndParameterChangesUntilItDisconnects) {
    LinkedPlugin plugin;
    RecordingEditor editor;
    RecordingTarget target;
    {
        ControllerEditorLink link(plugin.controller);
        link.connectEditor(editor, target);
        EXPECT_EQ(plugin.controller->getEditor(), &editor);

        // Ten pumps here produce one tick of the processor's reports, as the call's own comment
        // states.
        plugin.context.runLoop().pumpTimers(10);  // one tick of the processor's reports
        EXPECT_NE(std::find(editor.calls.begin(), editor.calls.end(), "addMasterScopeData 0"), editor.calls.end());
        plugin.controller->setParamNormalized(188, 0.5);
        // A parameter change reaches the target twice: as a control update for id 188 and as a
        // knobs update carrying the value.
        EXPECT_EQ(target.calls, (std::vector<std::string>{"control 188 0.500000", "knobs 0.500000"}));

        // A second view of the same controller takes the reports over; the first one going
        // away leaves it attached.
        RecordingEditor second;
        RecordingTarget secondTarget;
        {
            ControllerEditorLink other(plugin.controller);
            // The first link disconnects before the second view connects. Its second disconnect
            // does not detach the editor the second link attached.
            link.disconnectEditor();
            other.connectEditor(second, secondTarget);
            link.disconnectEditor();
            EXPECT_EQ(plugin.controller->getEditor(), &second);
        }
        // When the second link goes out of scope it disconnects, so the controller is left with no
        // editor.
        EXPECT_EQ(plugin.controller->getEditor(), nullptr) << "the second link disconnected as it went";
        link.connectEditor(editor, target);
    }
    // The outer link's destructor disconnects the editor it reconnected.
    EXPECT_EQ(plugin.controller->getEditor(), nullptr) << "the link disconnects as it goes";
    editor.calls.clear();
    target.calls.clear();
    // After disconnection, neither a timer tick nor a parameter change reaches the old editor or
    // target.
    plugin.context.runLoop().pumpTimers(10);
    plugin.controller->setParamNormalized(188, 0.25);
    EXPECT_TRUE(editor.calls.empty());
    EXPECT_TRUE(target.calls.empty());
}

}  // namespace
