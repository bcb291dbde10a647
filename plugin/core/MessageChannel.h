#pragma once

// How the plug-in core meets its messages without knowing the format that carries them.
//
// `IncomingMessage` is one message as the core reads it: the commands it carries, looked up
// by name and carrier. A VST3 message may carry several commands, and the handlers test
// their names in a fixed order (plugin/vst3/Vst3Messages.h reads an IMessage this way); a direct
// call of the native VST2 effect's editor carries exactly one (`DirectCommand`).
//
// `MessageSink` is where the core's replies and reports go: to the peer connection in VST3,
// straight into the editor in the native VST2 effect (`EditorReports`).
//
// Everything here runs on the main thread.

#include <cstdint>
#include <cstring>

#include "plugin/core/MessageProtocol.h"

namespace skinthunder {

class IncomingMessage {
public:
    virtual ~IncomingMessage() = default;

    // The command's attribute of that carrier; false when the message carries no such one.
    virtual bool binary(const char* command, BinaryPayload& out) const = 0;
    virtual bool integer(const char* command, int64_t& out) const = 0;
    virtual bool floating(const char* command, double& out) const = 0;
};

// One command of one carrier, handed over directly. The name and the bytes must outlive it.
class DirectCommand final : public IncomingMessage {
public:
    static DirectCommand ofBinary(const char* command, const void* bytes, uint32_t size) {
        DirectCommand message(Carrier::Binary, command);
        message.payload.data = static_cast<const uint8_t*>(bytes);
        message.payload.size = bytes ? size : 0;
        return message;
    }
    static DirectCommand ofInt(const char* command, int64_t value) {
        DirectCommand message(Carrier::Int, command);
        message.intValue = value;
        return message;
    }
    static DirectCommand ofFloat(const char* command, double value) {
        DirectCommand message(Carrier::Float, command);
        message.floatValue = value;
        return message;
    }

    bool binary(const char* command, BinaryPayload& out) const override {
        if (!is(Carrier::Binary, command))
            return false;
        out = payload;
        return true;
    }
    bool integer(const char* command, int64_t& out) const override {
        if (!is(Carrier::Int, command))
            return false;
        out = intValue;
        return true;
    }
    bool floating(const char* command, double& out) const override {
        if (!is(Carrier::Float, command))
            return false;
        out = floatValue;
        return true;
    }

private:
    enum class Carrier { Binary, Int, Float };

    DirectCommand(Carrier kind, const char* command) : carrier(kind), name(command) {}

    bool is(Carrier kind, const char* command) const {
        return carrier == kind && name && command && std::strcmp(name, command) == 0;
    }

    Carrier carrier;
    const char* name;
    BinaryPayload payload;
    int64_t intValue = 0;
    double floatValue = 0.0;
};

class MessageSink {
public:
    virtual ~MessageSink() = default;

    // Whether a message sent now can reach anybody. A sender that would lose what it takes
    // from a ring (the note events) asks first and leaves the ring alone otherwise.
    virtual bool canSend() const = 0;
    // Each payload is copied before the call returns; the peer's answer is not examined.
    virtual void sendBinary(const char* command, const void* bytes, uint32_t size) = 0;
    virtual void sendInt(const char* command, int64_t value) = 0;
    virtual void sendFloat(const char* command, double value) = 0;
};

}  // namespace skinthunder
