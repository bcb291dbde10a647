// The AAX layer's module functions with a description and hooks of the test's own: the order a
// host must keep, pointers, indexes and class ids it may get wrong, what a description must hold,
// and when the module may be unloaded.

#include "platform/aax/AaxModule.h"
#include "platform/aax/AaxObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The entry with a null name ends the list, so the module counts one MIDI input port here, which
// is the midiInputCount of 1 that registration checks.
const AaxMidiPortDescription kMidi[] = {{"In", 0x3}, {nullptr, 0}};
// The list holds two aux outputs before the null terminator. Registration reports an
// auxOutputCount of 2, GetAuxOutput(1) answers "Aux B" with 1 channel, and index 2 is refused.
const AaxAuxOutputDescription kAux[] = {{"Aux A", 2}, {"Aux B", 1}, {nullptr, 0}};

// Builds a variant whose AudioSuite id is the native id plus one. For example, the code for
// 'T','S','T','2' is 0x54535432 native and 0x54535433 for AudioSuite, as registration reports.
// Every variant shares kMidi and kAux.
AaxPluginVariant variant(const char* id, uint32_t native, int32_t outputs) {
    return AaxPluginVariant{id, "Test", native, native + 1, 0, outputs, 0, kMidi, nullptr, kAux, nullptr, 0};
}

// A description the tests may spoil case by case.
struct Fixture {
    // The third element is value-initialized and ends the list, so the module sees two components.
    // The "empty variant list" case copies this empty value over element 0, which ends the list at
    // once.
    AaxPluginVariant variants[3] = {variant("org.test.one", aaxFourCharCode('T', 'S', 'T', '1'), 1),
                                    variant("org.test.two", aaxFourCharCode('T', 'S', 'T', '2'), 2),
                                    {}};
    // The class id {1,2,3} is not all zero, and the "no class id" case depends on that: zeroing
    // all 16 bytes makes validation fail.
    AaxEffectDescription description{"Maker",
                                     "Product",
                                     aaxFourCharCode('M', 'A', 'K', 'R'),
                                     aaxFourCharCode('P', 'R', 'O', 'D'),
                                     "Instrument",
                                     {1, 2, 3},
                                     3,
                                     nullptr,
                                     variants};
};

// The describe hook hands out this description. A null pointer here makes every registration fail
// with ACF_E_UNEXPECTED. SetUp points it at the test's fixture.
Fixture* current = nullptr;
// The tests read these counters to see how often the module reached each hook.
int describeCalls = 0;
int startups = 0;
int shutdowns = 0;
// This is the value the startup hook returns. When it is false, aax::startup fails and the module
// stays unstarted.
bool startupAnswer = true;
// It starts at 99, so a factory call visibly overwrites it with the index of the variant it
// builds.
acfUInt32 lastVariant = 99;

// Every effect method answers ACF_E_NOTIMPL. The tests only create and release this object, so
// only AaxObject's reference counting and the IID it is given matter, together with how its
// lifetime counts toward canUnloadNow.
class TestEffect final : public aax::AaxObject<IAaxEffect> {
public:
    TestEffect() : AaxObject(IID_IAaxEffect) {}
    ACFRESULT GetParameterCount(acfUInt32*) override { return ACF_E_NOTIMPL; }
    ACFRESULT GetParameterId(acfUInt32, acfUInt32*) override { return ACF_E_NOTIMPL; }
    ACFRESULT SetParameterNormalized(acfUInt32, double) override { return ACF_E_NOTIMPL; }
    ACFRESULT GetParameterNormalized(acfUInt32, double*) override { return ACF_E_NOTIMPL; }
    ACFRESULT Prepare(double, acfSInt32) override { return ACF_E_NOTIMPL; }
    ACFRESULT AddMidi(acfSInt32, uint8_t, uint8_t, uint8_t) override { return ACF_E_NOTIMPL; }
    ACFRESULT Render(float* const*, acfSInt32, acfSInt32) override { return ACF_E_NOTIMPL; }
    ACFRESULT GetChunkSize(acfUInt32*) override { return ACF_E_NOTIMPL; }
    ACFRESULT GetChunk(void*, acfUInt32, acfUInt32*) override { return ACF_E_NOTIMPL; }
    ACFRESULT SetChunk(const void*, acfUInt32) override { return ACF_E_NOTIMPL; }
    ACFRESULT Idle() override { return ACF_E_NOTIMPL; }
    ACFRESULT SetTransport(const AaxTransportInfo*) override { return ACF_E_NOTIMPL; }
};

// The hooks, in order: describe, create an effect for a variant index, start up and report
// success, shut down. Each one records its call so the tests can count it.
const aax::ModuleHooks kHooks{[]() -> const AaxEffectDescription* {
                                  ++describeCalls;
                                  return current ? &current->description : nullptr;
                              },
                              [](const AaxEffectDescription&, acfUInt32 v) -> IAaxEffect* {
                                  lastVariant = v;
                                  return new TestEffect;
                              },
                              []() -> bool { return ++startups, startupAnswer; }, [] { ++shutdowns; }};

class AaxModuleTest : public ::testing::Test {
protected:
    // The counters are globals shared by every test, so each test starts them from zero.
    // lastVariant is not reset.
    void SetUp() override {
        current = &fixture;
        describeCalls = startups = shutdowns = 0;
        startupAnswer = true;
    }
    void TearDown() override {
        // Shuts down until the module refuses, which unwinds any nested starts a test left open,
        // so the next test begins unstarted. This relies on shutdown answering something other
        // than ACF_OK once the start count reaches zero.
        while (aax::shutdown(kHooks, nullptr) == ACF_OK) {
        }
        // The fixture dies with the test, so the global must not keep pointing at it.
        current = nullptr;
    }
    Fixture fixture;
};

// Starts nest as a count. Only the first start calls the startup hook, only the matching last
// shutdown calls the shutdown hook, and a shutdown beyond the count is refused.
TEST_F(AaxModuleTest, StartupsNestAndOnlyTheFirstAndLastReachTheModule) {
    EXPECT_EQ(aax::shutdown(kHooks, nullptr), ACF_E_UNEXPECTED) << "no start yet";
    EXPECT_EQ(aax::startup(kHooks, nullptr), ACF_OK);
    EXPECT_EQ(aax::startup(kHooks, nullptr), ACF_OK);
    EXPECT_EQ(startups, 1);
    EXPECT_EQ(aax::shutdown(kHooks, nullptr), ACF_OK);
    EXPECT_EQ(shutdowns, 0);
    EXPECT_EQ(aax::shutdown(kHooks, nullptr), ACF_OK);
    EXPECT_EQ(shutdowns, 1);
    EXPECT_EQ(aax::shutdown(kHooks, nullptr), ACF_E_UNEXPECTED);

    // When the startup hook fails, the count does not rise, so registration still sees an
    // unstarted module.
    startupAnswer = false;
    EXPECT_EQ(aax::startup(kHooks, nullptr), ACF_E_UNEXPECTED);
    IAaxPluginDefinition* definition = nullptr;
    EXPECT_EQ(aax::registerPlugin(kHooks, nullptr, &definition), ACF_E_UNEXPECTED) << "a failed start is no start";
}

TEST_F(AaxModuleTest, RegistrationNeedsAStartAndGivesTheDescriptionsValues) {
    IAaxPluginDefinition* definition = nullptr;
    EXPECT_EQ(aax::registerPlugin(kHooks, nullptr, &definition), ACF_E_UNEXPECTED);
    ASSERT_EQ(aax::startup(kHooks, nullptr), ACF_OK);
    // A null output pointer is refused before anything is created.
    EXPECT_EQ(aax::registerPlugin(kHooks, nullptr, nullptr), ACF_E_POINTER);
    ASSERT_EQ(aax::registerPlugin(kHooks, nullptr, &definition), ACF_OK);
    AaxPluginInfo info{};
    ASSERT_EQ(definition->GetInfo(&info), ACF_OK);
    EXPECT_STREQ(info.manufacturerName, "Maker");
    EXPECT_STREQ(info.productName, "Product");
    EXPECT_STREQ(info.category, "Instrument");
    // The four characters are packed first-highest: 'M' 0x4D, 'A' 0x41, 'K' 0x4B, 'R' 0x52 give
    // 0x4D414B52.
    EXPECT_EQ(info.manufacturerId, 0x4D414B52u);
    EXPECT_EQ(info.productId, 0x50524F44u);
    EXPECT_EQ(info.version, 3);
    EXPECT_EQ(info.componentCount, 2u);
    EXPECT_EQ(info.vst3ClassId[2], 3);
    EXPECT_EQ(info.hasPageTable, 0);
    EXPECT_EQ(definition->GetInfo(nullptr), ACF_E_POINTER);

    IAaxComponentDefinition* component = nullptr;
    // Index 1 picks the second variant, "org.test.two".
    ASSERT_EQ(aax::registerComponent(kHooks, nullptr, 1, &component), ACF_OK);
    AaxComponentInfo c{};
    ASSERT_EQ(component->GetInfo(&c), ACF_OK);
    EXPECT_STREQ(c.effectId, "org.test.two");
    EXPECT_EQ(c.nativeId, 0x54535432u);
    EXPECT_EQ(c.audioSuiteId, 0x54535433u);
    EXPECT_EQ(c.outputChannels, 2);
    EXPECT_EQ(c.midiInputCount, 1u);
    EXPECT_EQ(c.midiOutputCount, 0u);
    EXPECT_EQ(c.auxOutputCount, 2u);
    AaxAuxOutputInfo aux{};
    ASSERT_EQ(component->GetAuxOutput(1, &aux), ACF_OK);
    EXPECT_STREQ(aux.name, "Aux B");
    EXPECT_EQ(aux.channels, 1);
    // The valid aux indexes are 0 and 1. Index 2 equals the count and is refused.
    EXPECT_EQ(component->GetAuxOutput(2, &aux), ACF_E_INVALIDARG);
    AaxMidiPortInfo port{};
    EXPECT_EQ(component->GetMidiOutput(0, &port), ACF_E_INVALIDARG);
    component->Release();
    // Index 2 is the terminator's slot, not a component. The refusal also nulls the output
    // pointer.
    EXPECT_EQ(aax::registerComponent(kHooks, nullptr, 2, &component), ACF_E_INVALIDARG);
    EXPECT_EQ(component, nullptr);

    // The getter was asked on every registration.
    EXPECT_EQ(describeCalls, 3);
    definition->Release();
}

TEST_F(AaxModuleTest, ClassFactoriesMakeEffectsOfTheirVariantOnly) {
    ASSERT_EQ(aax::startup(kHooks, nullptr), ACF_OK);
    // Each variant gets its own class id derived from the description, so the ids for index 0 and
    // index 1 must differ.
    const acfCLSID second = aax::componentClassId(fixture.description, 1);
    EXPECT_NE(aax::componentClassId(fixture.description, 0), second);

    void* object = nullptr;
    // Flipping the lowest bit of the last byte makes an id that matches no variant.
    acfCLSID unknown = second;
    unknown.data4[7] ^= 1;
    EXPECT_EQ(aax::getClassFactory(kHooks, nullptr, unknown, IID_IACFClassFactory, &object),
              ACF_CLASS_E_CLASSNOTAVAILABLE);
    // The factory is only handed out as IACFClassFactory. Asking for the effect interface directly
    // fails.
    EXPECT_EQ(aax::getClassFactory(kHooks, nullptr, second, IID_IAaxEffect, &object), ACF_E_NOINTERFACE);
    EXPECT_EQ(aax::getClassFactory(kHooks, nullptr, second, IID_IACFClassFactory, nullptr), ACF_E_POINTER);
    ASSERT_EQ(aax::getClassFactory(kHooks, nullptr, second, IID_IACFClassFactory, &object), ACF_OK);
    auto* factory = static_cast<IACFClassFactory*>(object);

    IACFUnknown* outer = factory;  // any object offered for aggregation
    // Aggregation is refused whenever an outer object is passed.
    EXPECT_EQ(factory->CreateInstance(outer, IID_IAaxEffect, &object), ACF_CLASS_E_NOAGGREGATION);
    // The factory builds effects only; it does not build plugin definitions.
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IAaxPluginDefinition, &object), ACF_E_NOINTERFACE);
    // The create path calls describe exactly once per effect, as the next expectation counts.
    const int callsBefore = describeCalls;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IAaxEffect, &object), ACF_OK);
    // The factory for the second class id passes its own variant index, 1, to the create hook.
    EXPECT_EQ(lastVariant, 1u);
    EXPECT_EQ(describeCalls, callsBefore + 1) << "the description is read anew for each effect";

    // Unloading waits for every object and for the shutdown.
    EXPECT_EQ(aax::canUnloadNow(nullptr), ACF_FALSE);
    static_cast<IAaxEffect*>(object)->Release();
    factory->Release();
    // Even with no objects alive, a started module cannot unload.
    EXPECT_EQ(aax::canUnloadNow(nullptr), ACF_FALSE) << "still started";
    ASSERT_EQ(aax::shutdown(kHooks, nullptr), ACF_OK);
    // Unloading is allowed only once the last shutdown has run and no objects remain.
    EXPECT_EQ(aax::canUnloadNow(nullptr), ACF_OK);
}

// A failed QueryInterface nulls its output pointer. A successful one adds a reference, so the
// first Release leaves 1 and the second reaches 0.
TEST_F(AaxModuleTest, InterfacesAnswerOnlyWhatTheyAre) {
    ASSERT_EQ(aax::startup(kHooks, nullptr), ACF_OK);
    IAaxPluginDefinition* definition = nullptr;
    ASSERT_EQ(aax::registerPlugin(kHooks, nullptr, &definition), ACF_OK);
    void* object = nullptr;
    EXPECT_EQ(definition->QueryInterface(IID_IAaxComponentDefinition, &object), ACF_E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(definition->QueryInterface(IID_IACFUnknown, &object), ACF_OK);
    EXPECT_EQ(definition->Release(), 1u) << "the query added a reference";
    EXPECT_EQ(static_cast<IACFUnknown*>(object)->Release(), 0u);
}

// A spoilt description still lets startup succeed, so it is checked only at registration, which
// refuses it with ACF_E_UNEXPECTED. Each case shuts down again so the start count returns to zero
// before the next case.
TEST_F(AaxModuleTest, DescriptionsThatCannotBeRegisteredAreRefused) {
    std::string reason;
    EXPECT_TRUE(aax::validate(fixture.description, reason)) << reason;
    struct Case {
        const char* what;
        void (*spoil)(Fixture&);
    };
    const Case cases[] = {
        {"no manufacturer name", [](Fixture& f) { f.description.manufacturerName = nullptr; }},
        {"empty category", [](Fixture& f) { f.description.category = ""; }},
        {"no product id", [](Fixture& f) { f.description.productId = 0; }},
        {"no class id", [](Fixture& f) { std::memset(f.description.vst3ClassId, 0, 16); }},
        {"no variants", [](Fixture& f) { f.description.variants = nullptr; }},
        {"empty variant list", [](Fixture& f) { f.variants[0] = AaxPluginVariant{}; }},
        {"no native id", [](Fixture& f) { f.variants[1].nativeId = 0; }},
        {"no main output", [](Fixture& f) { f.variants[0].outputChannels = 0; }},
        {"negative latency", [](Fixture& f) { f.variants[0].latency = -1; }},
        {"the same native id twice", [](Fixture& f) { f.variants[1].nativeId = f.variants[0].nativeId; }},
        {"the same effect id twice", [](Fixture& f) { f.variants[1].effectId = "org.test.one"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh fixture for each case means only one field is spoilt at a time.
        Fixture spoilt;
        c.spoil(spoilt);
        EXPECT_FALSE(aax::validate(spoilt.description, reason));
        current = &spoilt;
        ASSERT_EQ(aax::startup(kHooks, nullptr), ACF_OK);
        IAaxPluginDefinition* definition = nullptr;
        EXPECT_EQ(aax::registerPlugin(kHooks, nullptr, &definition), ACF_E_UNEXPECTED);
        ASSERT_EQ(aax::shutdown(kHooks, nullptr), ACF_OK);
    }
    // current still points at the last spoilt fixture, whose scope has ended, so it is cleared
    // before the final start.
    current = nullptr;
    ASSERT_EQ(aax::startup(kHooks, nullptr), ACF_OK);
    IAaxPluginDefinition* definition = nullptr;
    EXPECT_EQ(aax::registerPlugin(kHooks, nullptr, &definition), ACF_E_UNEXPECTED) << "no description";
}

TEST_F(AaxModuleTest, TheVersionIsTheLayers) {
    acfUInt64 version = 0;
    EXPECT_EQ(aax::getSdkVersion(nullptr), ACF_E_POINTER);
    ASSERT_EQ(aax::getSdkVersion(&version), ACF_OK);
    // The expected value holds 1 in the top 16 bits and zero below, which the message reads as
    // 1.0.
    EXPECT_EQ(version, 0x0001000000000000u) << "1.0";
}

}  // namespace
