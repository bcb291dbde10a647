#pragma once

// What the editor and its controls ask of the plug-in: parameter values and edits, the
// commands of the message protocol (plugin/core/MessageProtocol.h), the host's name, and the
// connection through which the plug-in tells the editor what happens (`PluginToEditor`,
// `ParameterTarget`). The editor reaches the plug-in only through this interface, so the
// same editor runs over every format:
//  * VST3 (`ControllerEditorLink`, with the controller): edits go to the controller and the
//    host, commands travel as messages to the processor, which answers through the
//    controller before the send returns; the processor's timer pushes the reports.
//  * the native VST2 effect: edits go to the effect and the host's automation call, commands
//    are direct calls of the effect's handler, and `idle` pulls the reports.
//
// Without a plug-in behind it (the controller is gone) every read answers 0 or an empty
// text and every command answers false. Main thread only.

#include <cstdint>
#include <string>

namespace skinthunder {

class ParameterTarget;
class PluginToEditor;

class EditorToPlugin {
public:
    virtual ~EditorToPlugin() = default;

    //--- Parameters (ids 0..1183; an id without a parameter reads 0 and takes no edit)
    virtual double readParamNormalized(int32_t id) const = 0;
    // A gesture on a control opens and closes its edit around the values it performs.
    // Formats without edit brackets ignore them.
    virtual void beginEdit(int32_t id) = 0;
    // Sets the plug-in's value of the parameter and tells the host; false when the value
    // was refused (no parameter of that id, or a value the AAX deliverable's cache ignores),
    // and then the host is not told.
    virtual bool performEdit(int32_t id, double value) = 0;
    virtual void endEdit(int32_t id) = 0;

    //--- Commands to the processor. True exactly when the handler answered success; the
    //--- replies of a request arrive (through `PluginToEditor`) before the call returns.
    virtual bool sendBinaryMessage(const char* command, const void* bytes, uint32_t size) = 0;
    virtual bool sendIntMessage(const char* command, int64_t value) = 0;

    // Whether the plug-in reads preset files itself: the editor then hands it a file's path
    // ("loadvst3preset") instead of the state it read from the file (the native VST2 effect).
    virtual bool readsPresetFiles() const {
        return false;
    }

    // The host application's name, each character narrowed to its low byte; empty when
    // the host tells none.
    virtual std::string getHostName() const = 0;

    //--- The reports' way back. The editor connects in its `open` (reports and parameter
    //--- changes flow from then on) and disconnects in its `close`; both stay the editor's.
    virtual void connectEditor(PluginToEditor& editor, ParameterTarget& parameters) = 0;
    virtual void disconnectEditor() = 0;

    // The editor's own timer or idle tick. A format whose plug-in pushes its reports (VST3:
    // the processor's timer) does nothing here; the native VST2 effect delivers them now.
    virtual void idle() = 0;
};

}  // namespace skinthunder
