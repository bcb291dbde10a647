#pragma once

// The message protocol carried in VST3 messages: one IMessage holds one command, its id
// names the carrier ("BinaryMessage", "IntMessage", "FloatMessage") and the attribute named
// after the command holds the payload. Messages come from the host context's message
// factory and are delivered synchronously through the peer's connection point.
//
// For the processor and the controller (`PeerMessageSink`, `Vst3IncomingMessage`) and for
// tools and tests that talk to a plug-in as its editor or its host would. Main thread only.

#include <cstdint>
#include <string>

#include "plugin/core/MessageChannel.h"
#include "plugin/core/MessageProtocol.h"

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivstmessage.h"

namespace Steinberg::Vst {
class ComponentBase;
}

namespace skinthunder {

// A new message from the host context's message factory (IHostApplication) with the given
// id; null when there is no context or the host gives no message.
Steinberg::IPtr<Steinberg::Vst::IMessage> createMessage(Steinberg::FUnknown* hostContext, const char* id);

// Each creates a message with the host context's factory, sets the carrier id and the
// attribute named after the command (binary data is copied), hands it to the peer and
// releases it. They answer the peer's result, or kResultFalse when there is no peer or no
// message could be created (nothing is sent then).
Steinberg::tresult sendBinaryMessage(Steinberg::Vst::IConnectionPoint* peer, Steinberg::FUnknown* hostContext,
                                     const char* command, const void* bytes, uint32_t size);
Steinberg::tresult sendIntMessage(Steinberg::Vst::IConnectionPoint* peer, Steinberg::FUnknown* hostContext,
                                  const char* command, int64_t value);
Steinberg::tresult sendFloatMessage(Steinberg::Vst::IConnectionPoint* peer, Steinberg::FUnknown* hostContext,
                                    const char* command, double value);

// True when the message exists and its id is `id`.
bool isCarrier(Steinberg::Vst::IMessage* message, const char* id);

// A peer's text message ("TextMessage", its text in the string attribute "Text") read as the
// SDK's base handler reads it, for messages a host may have made badly too: one without an
// attribute list is refused, and a text that fills its 256 characters without an end is cut
// there. Calls `receive` with the text in UTF-8 and answers its result; kResultFalse for any
// other message.
template <class Receive>
Steinberg::tresult receiveTextMessage(Steinberg::Vst::IMessage* message, Receive&& receive);
bool readTextMessage(Steinberg::Vst::IMessage* message, std::string& utf8);
// The attribute named `command`; false when the message has no such attribute of that type.
bool readBinary(Steinberg::Vst::IMessage* message, const char* command, BinaryPayload& out);
bool readInt(Steinberg::Vst::IMessage* message, const char* command, int64_t& out);
bool readFloat(Steinberg::Vst::IMessage* message, const char* command, double& out);

// An IMessage as the core reads it: only the attributes of the message's own carrier count.
class Vst3IncomingMessage final : public IncomingMessage {
public:
    explicit Vst3IncomingMessage(Steinberg::Vst::IMessage* message);

    bool binary(const char* command, BinaryPayload& out) const override;
    bool integer(const char* command, int64_t& out) const override;
    bool floating(const char* command, double& out) const override;

private:
    Steinberg::Vst::IMessage* message;
    bool isBinary;
    bool isInt;
    bool isFloat;
};

// The messages a component sends to its peer (the processor's to the controller, the
// controller's to the processor), created with the component's host context.
class PeerMessageSink final : public MessageSink {
public:
    explicit PeerMessageSink(Steinberg::Vst::ComponentBase& component) : owner(component) {}

    bool canSend() const override;
    void sendBinary(const char* command, const void* bytes, uint32_t size) override;
    void sendInt(const char* command, int64_t value) override;
    void sendFloat(const char* command, double value) override;

private:
    Steinberg::Vst::ComponentBase& owner;
};

template <class Receive>
Steinberg::tresult receiveTextMessage(Steinberg::Vst::IMessage* message, Receive&& receive) {
    std::string text;
    if (!readTextMessage(message, text))
        return Steinberg::kResultFalse;
    return receive(text.c_str());
}

}  // namespace skinthunder
