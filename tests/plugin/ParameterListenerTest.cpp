// The parameter listener: a dependent of every parameter that hands value changes to the
// editor's controls and to the editor settings that follow parameters.

#include "plugin/vst3/ParameterListener.h"
#include "tests/plugin/ControllerTestSupport.h"

#include "public.sdk/source/vst/vstparameters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Steinberg;
using skinthunder::ParameterListener;
using skinthunder::test::ControllerHost;
using skinthunder::test::RecordingTarget;

using Calls = std::vector<std::string>;

// Fixture: the listener sends to a RecordingTarget and registers with the controller's parameters,
// and startListening must answer 1157; TearDown unregisters it before the members are destroyed.
class ParameterListenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(host.initResult, kResultOk);
        listener.setTarget(&target);
        ASSERT_EQ(listener.startListening(*host.controller), 1157);
    }

    void TearDown() override { listener.stopListening(); }

    ControllerHost host;
    RecordingTarget target;
    ParameterListener listener;
};

// Every change reaches its control, and some ids also drive editor settings: 188 the knobs, 208
// the wave mode as the value times 3 rounded (0.99 × 3 = 2.97 becomes 3), and 112 to 127 the out
// menu, with 128 just past that range.
TEST_F(ParameterListenerTest, ChangesReachTheControlAndTheSettingsThatFollowThem) {
    struct Case {
        Vst::ParamID id;
        double value;
        Calls calls;
    };
    const Case cases[] = {
        {144, 0.25, {"control 144 0.250000"}},
        {0, 0.5, {"control 0 0.500000"}},
        {188, 0.75, {"control 188 0.750000", "knobs 0.750000"}},
        {208, 0.5, {"control 208 0.500000", "wave mode 2"}},  // roundf(1.5) = 2
        {208, 0.0, {"control 208 0.000000", "wave mode 0"}},
        {208, 0.99, {"control 208 0.990000", "wave mode 3"}},
        {112, 0.2, {"control 112 0.200000", "out menu 0.200000"}},
        {116, 0.4, {"control 116 0.400000", "out menu 0.400000"}},  // strip 5, selected or not
        {127, 1.0, {"control 127 1.000000", "out menu 1.000000"}},
        {128, 0.5, {"control 128 0.500000"}},
        {1183, 0.0, {"control 1183 0.000000"}},
    };
    for (const Case& c : cases) {
        // The recorded calls are cleared for each case, so each comparison sees only that case's
        // change.
        target.calls.clear();
        EXPECT_EQ(host.controller->setParamNormalized(c.id, c.value), kResultOk);
        EXPECT_EQ(target.calls, c.calls) << c.id << " " << c.value;
    }
}

// The second set with the same value produces no call, so dependents hear only real changes.
TEST_F(ParameterListenerTest, SettingTheSameValueAgainIsNoChange) {
    host.controller->setParamNormalized(16, 0.3);
    host.controller->setParamNormalized(16, 0.3);
    EXPECT_EQ(target.calls, Calls{"control 16 0.300000"});
}

// The control takes the nearest float to the parameter's double, not a value rounded any
// further (a printed "0.100000" would hide that).
TEST_F(ParameterListenerTest, ValuesArriveInSinglePrecision) {
    struct Case {
        double value;
        float expected;  // the float nearest the double
    };
    // Each expected value is the exact decimal of the float nearest the double, so exact equality
    // catches any rounding beyond the cast to float.
    const Case cases[] = {
        {0.1, 0.100000001490116119384765625f},
        {1.0 / 3.0, 0.3333333432674407958984375f},
        {0.123456789, 0.12345679104328155517578125f},
    };
    for (const Case& c : cases) {
        target.controlValues.clear();
        host.controller->setParamNormalized(20, c.value);
        ASSERT_EQ(target.controlValues.size(), 1u) << c.value;
        EXPECT_EQ(target.controlValues[0].first, 20);
        EXPECT_EQ(target.controlValues[0].second, c.expected) << c.value;
    }
}

// A target that reports itself closed and a null target both receive nothing.
TEST_F(ParameterListenerTest, AClosedOrMissingEditorHearsNothing) {
    target.open = false;
    host.controller->setParamNormalized(188, 0.1);
    listener.setTarget(nullptr);
    host.controller->setParamNormalized(188, 0.2);
    EXPECT_EQ(target.calls, Calls{});
}

TEST_F(ParameterListenerTest, StoppedListenerHearsNothingAndCanStartAgain) {
    listener.stopListening();
    EXPECT_FALSE(listener.isListening());
    host.controller->setParamNormalized(0, 0.1);
    EXPECT_EQ(target.calls, Calls{});

    // A second startListening while already listening does not register again, so the next change
    // gives one control call, not two.
    EXPECT_EQ(listener.startListening(*host.controller), 1157);
    EXPECT_EQ(listener.startListening(*host.controller), 1157) << "again: registered once, not twice";
    host.controller->setParamNormalized(0, 0.2);
    EXPECT_EQ(target.calls, Calls{"control 0 0.200000"});
}

TEST_F(ParameterListenerTest, ProcessorSyncReachesTheControls) {
    // Starts from the controller's current values so that only id 32 differs in the sync message,
    // and only it produces a call.
    std::vector<double> values(1184);
    for (Vst::ParamID id = 0; id < 1184; ++id)
        values[id] = host.controller->getParamNormalized(id);
    values[32] = 0.125;
    EXPECT_EQ(host.sendBinary("syncparam", values.data(), values.size() * sizeof(double)), kResultOk);
    EXPECT_EQ(target.calls, Calls{"control 32 0.125000"});
}

TEST_F(ParameterListenerTest, OnlyChangeMessagesOfParametersCount) {
    Vst::Parameter* parameter = host.controller->getParameterObject(40);
    ASSERT_NE(parameter, nullptr);
    // A kWillDestroy message, a null sender and a sender that is not a parameter (the unit) are
    // all ignored; only kChanged from a parameter reports that parameter's current value.
    listener.update(parameter->unknownCast(), IDependent::kWillDestroy);
    listener.update(nullptr, IDependent::kChanged);
    IPtr<Vst::Unit> unit = owned(new Vst::Unit(Vst::UnitInfo{}));
    listener.update(unit->unknownCast(), IDependent::kChanged);
    EXPECT_EQ(target.calls, Calls{});

    listener.update(parameter->unknownCast(), IDependent::kChanged);
    EXPECT_EQ(target.calls, Calls{"control 40 0.500000"});  // Pan 9 at its default
}

TEST_F(ParameterListenerTest, IdsBeyondTheParameterRangeAreIgnored) {
    // Id 5000 lies outside the controller's parameters, so its change produces no call.
    IPtr<Vst::Parameter> stray = owned(new Vst::Parameter(STR16("stray"), 5000));
    listener.update(stray->unknownCast(), IDependent::kChanged);
    EXPECT_EQ(target.calls, Calls{});
}

TEST_F(ParameterListenerTest, TerminatedControllerLeavesTheListenerNothingToHear) {
    // After terminate and a new initialize, the controller holds new parameter objects that the
    // listener never registered with.
    host.controller->terminate();
    EXPECT_EQ(host.controller->initialize(host.context.unknown()), kResultOk);
    host.controller->setParamNormalized(0, 0.3);
    EXPECT_EQ(target.calls, Calls{}) << "the new parameters have no dependents";
}

// A listener that goes away while registered must not be called afterwards.
TEST(ParameterListenerLifetimeTest, DestroyedListenerIsNoLongerADependent) {
    ControllerHost host;
    RecordingTarget target;
    {
        // Destroying the listener must unregister it, or the change after this block would call
        // into a destroyed object.
        ParameterListener listener;
        listener.setTarget(&target);
        ASSERT_EQ(listener.startListening(*host.controller), 1157);
    }
    host.controller->setParamNormalized(0, 0.3);
    EXPECT_EQ(target.calls, Calls{});
}

}  // namespace
