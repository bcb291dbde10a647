#pragma once

// The VST3 edit controller of the plug-in.
//
// It publishes the 1157 parameters of ParameterTable (ids 0..1183) in one unit "Root",
// creates the editor view, writes a 32-byte state of its own (which it never reads back),
// and passes what the processor reports (its `notify`) to the attached editor.
//
// The editor attaches through `setEditor`; without an attached editor every report is
// still size-checked and then dropped. Everything runs on the host's main thread.
//
// The AAX deliverable's controller ignores a value within 0.000001 of the last value set for
// the same id (all start at 0.0): `Variant::Aax`, which builds with SKINTHUNDER_AAX defined
// use by default.

#include "plugin/HiddenValues.h"

#include "platform/vst3/HostRunLoop.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmidilearn.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

#include <array>
#include <cstdint>
#include <memory>

namespace skinthunder {

class EditorLink;

// The last value set per parameter id, for the AAX deliverable's controller.
class ParamValueCache {
public:
    static constexpr int kIdCount = 1184;
    static constexpr double kTolerance = 0.000001;

    // False, changing nothing, when the id is below 1184 and the value lies within the
    // tolerance of the id's last value; otherwise remembers the value and answers true.
    // Ids of 1184 and more are not cached and always pass.
    bool accept(Steinberg::Vst::ParamID id, double value);

    double lastValue(Steinberg::Vst::ParamID id) const;

private:
    std::array<double, kIdCount> values{};
};

class SkinthunderController : public Steinberg::Vst::HostRunLoopClient<Steinberg::Vst::EditControllerEx1>,
                              public Steinberg::Vst::IMidiMapping,
                              public Steinberg::Vst::IMidiLearn {
public:
    using Base = Steinberg::Vst::HostRunLoopClient<Steinberg::Vst::EditControllerEx1>;

    enum class Variant {
        Vst3,  // the VST3 plug-in (and its VST2 face)
        Aax,   // the AAX plug-in: setParamNormalized goes through ParamValueCache
    };

    // The view name the editor is created for, and the editor's initial size.
    static constexpr const char* kEditorViewName = "editor";
    static constexpr int32_t kEditorWidth = 932;
    static constexpr int32_t kEditorHeight = 576;

    // The variant of this build: Aax when compiled with SKINTHUNDER_AAX.
    static Variant buildVariant();

    SkinthunderController();
    explicit SkinthunderController(Variant variant);
    ~SkinthunderController() override;

    // The factory's create function; the context is ignored. Returns the new controller's
    // IEditController with one reference.
    static Steinberg::FUnknown* createInstance(void* context);

    Variant variant() const { return cacheVariant; }

    //--- Editor link. The editor attaches itself in its open and detaches (nullptr) in its close.
    void setEditor(EditorLink* link) { editor = link; }
    EditorLink* getEditor() const { return editor; }

    const HiddenValues& hiddenValues() const { return hidden; }
    // The AAX value cache; null in the VST3 variant.
    const ParamValueCache* valueCache() const { return paramValueCache.get(); }

    //--- IPluginBase
    // A second call while initialised answers kResultFalse. Otherwise keeps the context,
    // forgets any editor and creates the unit and the parameters.
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) SMTG_OVERRIDE;
    // Forgets the editor, detaches every dependent from the parameters, then the base drops
    // the parameters, the unit and the host context.
    Steinberg::tresult PLUGIN_API terminate() SMTG_OVERRIDE;

    //--- IEditController
    // The host's state for the controller is never restored: kResultFalse, nothing read.
    Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) SMTG_OVERRIDE;
    // 32 bytes, little-endian: int64 3, then the three hidden values as float64.
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) SMTG_OVERRIDE;
    // The base's, with an index outside the list answered kResultFalse (the SDK's container
    // would throw across the interface).
    Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32 paramIndex,
                                                   Steinberg::Vst::ParameterInfo& info) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID tag,
                                                     Steinberg::Vst::ParamValue value) SMTG_OVERRIDE;
    // A view only for the name "editor".
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) SMTG_OVERRIDE;

    //--- IEditController2
    Steinberg::tresult PLUGIN_API openHelp(Steinberg::TBool onlyCheck) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API openAboutBox(Steinberg::TBool onlyCheck) SMTG_OVERRIDE;

    //--- IMidiMapping: no MIDI controller is mapped to a parameter.
    Steinberg::tresult PLUGIN_API getMidiControllerAssignment(Steinberg::int32 busIndex, Steinberg::int16 channel,
                                                              Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                              Steinberg::Vst::ParamID& id) SMTG_OVERRIDE;

    //--- IMidiLearn: no live learning.
    Steinberg::tresult PLUGIN_API onLiveMIDIControllerInput(Steinberg::int32 busIndex, Steinberg::int16 channel,
                                                            Steinberg::Vst::CtrlNumber midiCC) SMTG_OVERRIDE;

    //--- IConnectionPoint: the processor's reports.
    Steinberg::tresult PLUGIN_API notify(Steinberg::Vst::IMessage* message) SMTG_OVERRIDE;

    //--- ComponentBase: a text message from the peer, traced to standard error.
    Steinberg::tresult receiveText(const char* text) SMTG_OVERRIDE;

    OBJ_METHODS(SkinthunderController, EditControllerEx1)
    DEFINE_INTERFACES
        DEF_INTERFACE(IMidiLearn)
        DEF_INTERFACE(IMidiMapping)
    END_DEFINE_INTERFACES(EditControllerEx1)
    REFCOUNT_METHODS(EditControllerEx1)

protected:
    // Makes the editor view for createView ("editor") with the rectangle 0, 0, 932, 576.
    // The editor does not exist yet, so there is no view: this is where it will be created.
    virtual Steinberg::IPlugView* createEditorView(const Steinberg::ViewRect& rect);

private:
    void createParameters();
    void dropParameterDependents();

    // One branch per carrier; true when the binary branch answered the message.
    bool notifyBinary(Steinberg::Vst::IMessage* message, Steinberg::tresult& answer);
    void notifyInt(Steinberg::Vst::IMessage* message);
    void notifyFloat(Steinberg::Vst::IMessage* message);
    void syncParameters(const uint8_t* values);

    EditorLink* editor = nullptr;
    HiddenValues hidden;
    Variant cacheVariant;
    std::unique_ptr<ParamValueCache> paramValueCache;
    bool initialized = false;
};

}  // namespace skinthunder
