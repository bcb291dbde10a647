#pragma once

// The editor side of the processor's reports: each report's payload checked and handed to
// the attached editor (`PluginToEditor`). The VST3 controller reads them from the messages
// its `notify` receives; the native VST2 effect hands its core's reports straight in
// (`DirectReportSink`), so the editor's copies, views and meters are fed by one piece of code.
//
// Binary reports are tested in a fixed order and the first present one acts and answers;
// every present integer and float report acts. Fixed-size payloads of another size are
// refused and reach nothing. Without an attached editor every report is still checked and
// then dropped; several reach the editor only while it is open. A call into the editor may
// send a request whose reply re-enters here, so the editor is looked up again before each
// use. Main thread only.

#include <cstdint>

#include "plugin/core/MessageChannel.h"
#include "plugin/core/PluginToEditor.h"

namespace skinthunder {

// What the plug-in does with the parameter values of a restored state ("syncparam").
class ParameterSync {
public:
    virtual ~ParameterSync() = default;
    // All param::kCount values, indexed by id.
    virtual void syncParameters(const double* values) = 0;
};

class EditorReports {
public:
    // Ok and Refused answer the report; Unhandled: no report of this handler.
    enum class Answer { Ok, Refused, Unhandled };

    explicit EditorReports(ParameterSync& parameters);

    EditorReports(const EditorReports&) = delete;
    EditorReports& operator=(const EditorReports&) = delete;

    // The editor attaches in its `open` and detaches (nullptr) in its `close`.
    void setEditor(PluginToEditor* attached) { editor = attached; }
    PluginToEditor* getEditor() const { return editor; }

    Answer handleBinary(const IncomingMessage& message);
    void handleInt(const IncomingMessage& message);
    void handleFloat(const IncomingMessage& message);

private:
    bool open() const { return editor && editor->isOpen(); }

    ParameterSync& parameters;
    PluginToEditor* editor = nullptr;
};

// The reports of a core delivered straight to `EditorReports`, without messages (the native
// VST2 effect). Payloads are read during the call, as a message would copy them.
class DirectReportSink final : public MessageSink {
public:
    explicit DirectReportSink(EditorReports& target) : reports(target) {}

    bool canSend() const override { return true; }
    void sendBinary(const char* command, const void* bytes, uint32_t size) override {
        reports.handleBinary(DirectCommand::ofBinary(command, bytes, size));
    }
    void sendInt(const char* command, int64_t value) override {
        reports.handleInt(DirectCommand::ofInt(command, value));
    }
    void sendFloat(const char* command, double value) override {
        reports.handleFloat(DirectCommand::ofFloat(command, value));
    }

private:
    EditorReports& reports;
};

}  // namespace skinthunder
