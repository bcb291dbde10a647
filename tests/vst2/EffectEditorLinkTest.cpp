// The editor's link to the native effect: edits reach the effect and the host's automation
// inside its edit brackets, commands are the effect's direct calls, the host's name, the idle
// call's deliveries only while connected, and a link without an effect.

#include "tests/support/TempDir.h"
#include "tests/vst2/EditorRecorder.h"
#include "tests/vst2/NksIds.h"
#include "tools/vst2host/Host.h"
#include "vst2/EffectEditorLink.h"
#include "vst2/Vellumkit3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace skinthunder::nkstest {
namespace {

using nks::EffectEditorLink;
using nks::Vellumkit3;

// Fields are built in declaration order. The scoped data home exists before the effect is created,
// and the effect exists before the link that wraps its raw pointer. The host is attached to the
// effect's AEffect so that automation and edit brackets are recorded. Destruction runs in reverse:
// the link goes before the effect.
struct Linked {
    Linked() : effect(std::make_unique<Vellumkit3>(&vst2host::Host::callback)), link(effect.get()) {
        host.attach(effect->getAeffect());
    }

    test::ScopedDataHome home;
    vst2host::Host host;
    std::unique_ptr<Vellumkit3> effect;
    EffectEditorLink link;
};

// Edit kinds as these tests use them: 1 is begin, 2 is automate, 3 is end.
bool sameEdit(const vst2host::HostEdit& edit, int kind, VstInt32 index) {
    return edit.kind == kind && edit.index == index;
}

TEST(EffectEditorLinkTest, EditsReachTheEffectAndTheHostInsideTheirBrackets) {
    Linked l;
    l.link.beginEdit(kPan1);
    EXPECT_TRUE(l.link.performEdit(kPan1, 0.25));
    l.link.endEdit(kPan1);
    const auto edits = l.host.edits();
    ASSERT_EQ(edits.size(), 3u);
    // The host must see the edit in order: begin, then automate with the value, then end.
    EXPECT_TRUE(sameEdit(edits[0], 1, kPan1)) << "begin";
    EXPECT_TRUE(sameEdit(edits[1], 2, kPan1)) << "automate";
    EXPECT_EQ(edits[1].value, 0.25f);
    EXPECT_TRUE(sameEdit(edits[2], 3, kPan1)) << "end";
    EXPECT_EQ(l.effect->getParameter(kPan1), 0.25f);
    EXPECT_EQ(l.link.readParamNormalized(kPan1), 0.25);

    const struct {
        int32_t id;
        double value;
    } refused[] = {{1184, 0.5},           {-1, 0.5},
                   {kPan1, 1.5},          {kPan1, -0.1},
                   {kPan1, std::nan("")}, {kPan1, std::numeric_limits<double>::infinity()}};
    for (const auto& r : refused)
        EXPECT_FALSE(l.link.performEdit(r.id, r.value)) << r.id << " " << r.value;
    l.link.beginEdit(1184);
    l.link.endEdit(-1);
    // Brackets with bad ids are dropped too, so the host still holds only the first three edits.
    EXPECT_EQ(l.host.edits().size(), 3u) << "the host hears of no refused edit";
    EXPECT_EQ(l.effect->getParameter(kPan1), 0.25f);
    // Reading an unknown id gives 0.0.
    EXPECT_EQ(l.link.readParamNormalized(1184), 0.0);
}

TEST(EffectEditorLinkTest, CommandsAreTheEffectsAndTheirRepliesArriveDuringTheCall) {
    Linked l;
    EditorRecorder editor;
    l.link.connectEditor(editor, editor);
    // Both integer commands return false, yet the editor already holds the preset index 5 by the
    // time the call returns.
    EXPECT_FALSE(l.link.sendIntMessage("savecurrentpresetindex", 5));
    EXPECT_FALSE(l.link.sendIntMessage("getcurrentpresetindex", 1));
    EXPECT_EQ(editor.presetIndex, 5);
    EXPECT_TRUE(l.link.sendBinaryMessage("changepresetname", "Dust", 4));
    // The renamed preset reaches the editor only through the display record that idle() delivers.
    EXPECT_EQ(editor.records, 0) << "the display record comes with the idle call";
    l.link.idle();
    EXPECT_GE(editor.records, 1);
    EXPECT_EQ(std::string(editor.record.presetName), "Dust");
    EXPECT_FALSE(l.link.sendBinaryMessage("nosuchcommand", "x", 1));
}

// The idle call delivers to a connected editor only: after `disconnectEditor` nothing reaches it.
TEST(EffectEditorLinkTest, OnlyAConnectedEditorHearsOfChanges) {
    Linked l;
    EditorRecorder editor;
    l.link.connectEditor(editor, editor);
    l.effect->setParameter(kVolume1, 0.5f);
    l.link.idle();
    EXPECT_EQ(editor.lastValues()[kVolume1], 0.5f);
    l.link.disconnectEditor();
    editor.changes.clear();
    l.effect->setParameter(kVolume1, 0.25f);
    l.link.idle();
    // After disconnecting, neither the idle call nor a direct delivery from the effect reaches the
    // old editor.
    l.effect->deliverToEditor();
    EXPECT_TRUE(editor.changes.empty());
}

TEST(EffectEditorLinkTest, TheHostNameIsItsVendorAndProduct) {
    const struct {
        const char* vendor;
        const char* product;
        const char* name;
    } cases[] = {
        {"Renoise", "", "Renoise"}, {"", "Renoise", "Renoise"}, {"Acme", "Tracker", "Acme Tracker"}, {"", "", ""}};
    for (const auto& c : cases) {
        Linked l;
        l.host.vendor = c.vendor;
        l.host.product = c.product;
        EXPECT_EQ(l.link.getHostName(), c.name) << c.vendor << "/" << c.product;
    }
}

TEST(EffectEditorLinkTest, WithoutAnEffectItReadsZeroAndSendsNothing) {
    test::ScopedDataHome home;
    // With a null effect every read gives zero, edits and messages return false, the editor
    // receives nothing, and connecting and disconnecting still return normally.
    EffectEditorLink link(nullptr);
    EditorRecorder editor;
    link.connectEditor(editor, editor);
    link.idle();
    EXPECT_EQ(link.readParamNormalized(kVolume1), 0.0);
    EXPECT_FALSE(link.performEdit(kVolume1, 0.5));
    EXPECT_FALSE(link.sendIntMessage("PlaySound", 1));
    EXPECT_FALSE(link.sendBinaryMessage("needUpdateDisplay", "x", 1));
    EXPECT_EQ(link.getHostName(), "");
    EXPECT_TRUE(editor.changes.empty());
    link.disconnectEditor();
}

}  // namespace
}  // namespace skinthunder::nkstest
