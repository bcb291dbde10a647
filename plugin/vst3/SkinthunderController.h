#pragma once

// The VST3 edit controller of the plug-in.
//
// It publishes the 1157 parameters of ParameterTable (ids 0..1183) in one unit "Root",
// creates the editor view, writes a 32-byte state of its own (which it never reads back),
// and hands what the processor reports (its `notify`) to `EditorReports`, which passes it to
// the attached editor. The editor reaches the controller and the processor through
// `ControllerEditorLink` (plugin/vst3/ControllerEditorLink.h).
//
// The AAX deliverable's controller puts a `ParamValueCache` in front of the parameter values;
// its factory asks for it with `createAaxInstance`. Everything runs on the host's main thread.
// No entry point lets an exception out into the host: what fails inside answers a failure.

#include "plugin/core/EditorReports.h"
#include "plugin/core/HiddenValues.h"
#include "plugin/core/ParamValueCache.h"

#include "platform/vst3/HostRunLoop.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmidilearn.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

#include <cstdint>
#include <memory>

namespace skinthunder {

class PluginToEditor;

class SkinthunderController : public Steinberg::Vst::HostRunLoopClient<Steinberg::Vst::EditControllerEx1>,
                              public Steinberg::Vst::IMidiMapping,
                              public Steinberg::Vst::IMidiLearn,
                              public ParameterSync {
public:
    using Base = Steinberg::Vst::HostRunLoopClient<Steinberg::Vst::EditControllerEx1>;

    enum class Variant {
        Vst3,  // the VST3 plug-in (and its VST2 face)
        Aax,   // the AAX plug-in: setParamNormalized goes through a ParamValueCache
    };

    // The view name the editor is created for, and the editor's initial size.
    static constexpr const char* kEditorViewName = "editor";
    static constexpr int32_t kEditorWidth = 932;
    static constexpr int32_t kEditorHeight = 576;

    explicit SkinthunderController(Variant variant = Variant::Vst3);
    ~SkinthunderController() override;

    // The factories' create functions; the context is ignored. Each returns the new
    // controller's IEditController with one reference: the VST3 variant, or the AAX one.
    static Steinberg::FUnknown* createInstance(void* context);
    static Steinberg::FUnknown* createAaxInstance(void* context);

    Variant variant() const { return cacheVariant; }

    //--- The editor that the processor's reports reach; attached in the editor's open and
    //--- detached (nullptr) in its close, through its link.
    void setEditor(PluginToEditor* attached) { reports.setEditor(attached); }
    PluginToEditor* getEditor() const { return reports.getEditor(); }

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
    // The processor's state: its parameter values are taken (all but "RANDOM!"), read from the
    // state's first bytes; kResultFalse, nothing taken, when they do not hold them.
    Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) SMTG_OVERRIDE;
    // The controller's own state is never restored: nothing read, kResultOk (a null stream:
    // kInvalidArgument).
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) SMTG_OVERRIDE;
    // 32 bytes, little-endian: int64 3, then the three hidden values as float64.
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) SMTG_OVERRIDE;
    // The base's, with an index outside the list answered kResultFalse (the SDK's container
    // would throw across the interface).
    Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32 paramIndex,
                                                   Steinberg::Vst::ParameterInfo& info) SMTG_OVERRIDE;

    // The value entry points take whatever a host passes: a value that is not a number is
    // refused (kResultFalse) or, where an answer must be a value, counts as 0; any other
    // value is clamped to 0..1. Texts are the SDK parameters' own conversions, never longer
    // than the host's 128 characters, and a host's text is read to its terminator or its
    // 128th character, whichever comes first. Values from texts are clamped to 0..1 and a
    // text that gives no number is refused.
    Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID tag,
                                                     Steinberg::Vst::ParamValue value) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID tag,
                                                        Steinberg::Vst::ParamValue valueNormalized,
                                                        Steinberg::Vst::String128 string) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API getParamValueByString(Steinberg::Vst::ParamID tag, Steinberg::Vst::TChar* string,
                                                        Steinberg::Vst::ParamValue& valueNormalized) SMTG_OVERRIDE;
    Steinberg::Vst::ParamValue PLUGIN_API
    normalizedParamToPlain(Steinberg::Vst::ParamID tag, Steinberg::Vst::ParamValue valueNormalized) SMTG_OVERRIDE;
    Steinberg::Vst::ParamValue PLUGIN_API plainParamToNormalized(Steinberg::Vst::ParamID tag,
                                                                 Steinberg::Vst::ParamValue plainValue) SMTG_OVERRIDE;

    //--- IUnitInfo: the base's, with an index outside the unit list answered kResultFalse.
    Steinberg::tresult PLUGIN_API getUnitInfo(Steinberg::int32 unitIndex, Steinberg::Vst::UnitInfo& info) SMTG_OVERRIDE;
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

    //--- ParameterSync: the processor restored its parameters ("syncparam"). Every id whose
    //--- value differs (a NaN always does) is set, except "RANDOM!", so a restore never
    //--- starts a random kit; then the host is asked to read the values again.
    void syncParameters(const double* values) override;

    OBJ_METHODS(SkinthunderController, EditControllerEx1)
    DEFINE_INTERFACES
    DEF_INTERFACE(IMidiLearn)
    DEF_INTERFACE(IMidiMapping)
    END_DEFINE_INTERFACES(EditControllerEx1)
    REFCOUNT_METHODS(EditControllerEx1)

protected:
    // Makes the editor view for createView ("editor") with the rectangle 0, 0, 932, 576: the
    // editor, linked to this controller.
    virtual Steinberg::IPlugView* createEditorView(const Steinberg::ViewRect& rect);

private:
    void createParameters();
    void dropParameterDependents();
    // Sets every id below `count` whose value differs (a NaN always does), except "RANDOM!", so
    // a restore never starts a random kit; whether any changed.
    bool takeParameterValues(const double* values, int32_t count);

    EditorReports reports{*this};
    HiddenValues hidden;
    Variant cacheVariant;
    std::unique_ptr<ParamValueCache> paramValueCache;
    bool initialized = false;
};

}  // namespace skinthunder
