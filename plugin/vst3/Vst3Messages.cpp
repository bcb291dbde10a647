/*
 * Carries the plug-in's peer messages over VST3 connection points. Each message's id names its
 * carrier (binary, int or float), and its single attribute, keyed by the command name, holds the
 * value. `createMessage` gets a message object from the host application, `send` fills it and
 * hands it to the peer, and the read helpers take one attribute back out. `Vst3IncomingMessage`
 * records the carrier once at construction, so each typed accessor refuses a message of any other
 * carrier. `PeerMessageSink` sends through its owner's current peer and host context.
 */
#include "plugin/vst3/Vst3Messages.h"

#include <cstring>

#include "base/source/fstring.h"
#include "pluginterfaces/vst/ivstattributes.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "public.sdk/source/vst/vstcomponentbase.h"

namespace skinthunder {

using namespace Steinberg;

namespace {

// Creates the message, lets `set` fill its attribute and hands it to the peer.
template <class Set>
tresult send(Vst::IConnectionPoint* peer, FUnknown* hostContext, const char* id, Set set) {
    // With no peer connected, no message is created at all.
    if (!peer)
        return kResultFalse;
    IPtr<Vst::IMessage> message = createMessage(hostContext, id);
    if (!message)
        return kResultFalse;
    Vst::IAttributeList* attributes = message->getAttributes();
    // If the list is missing or `set` fails, the message is never delivered; the IPtr releases it
    // when `send` returns.
    if (!attributes || set(*attributes) != kResultOk)
        return kResultFalse;
    return peer->notify(message);
}

}  // namespace

IPtr<Vst::IMessage> createMessage(FUnknown* hostContext, const char* id) {
    // Messages can only be allocated through the host's IHostApplication, so a context without one
    // gives null.
    if (!hostContext)
        return nullptr;
    FUnknownPtr<Vst::IHostApplication> host(hostContext);
    if (!host)
        return nullptr;
    // `owned` adopts the reference that allocateMessage returns, so the IPtr holds exactly one.
    IPtr<Vst::IMessage> message = owned(Vst::allocateMessage(host));
    if (message)
        message->setMessageID(id);
    return message;
}

tresult sendBinaryMessage(Vst::IConnectionPoint* peer, FUnknown* hostContext, const char* command, const void* bytes,
                          uint32_t size) {
    // A null block with a size would make the attribute list read nowhere.
    if (!bytes && size > 0)
        return kInvalidArgument;
    // A zero-length payload still passes a non-null pointer to setBinary.
    static const uint8_t empty = 0;
    return send(peer, hostContext, carrier::kBinary, [&](Vst::IAttributeList& attributes) {
        return attributes.setBinary(command, bytes ? bytes : &empty, size);
    });
}

tresult sendIntMessage(Vst::IConnectionPoint* peer, FUnknown* hostContext, const char* command, int64_t value) {
    return send(peer, hostContext, carrier::kInt,
                [&](Vst::IAttributeList& attributes) { return attributes.setInt(command, value); });
}

tresult sendFloatMessage(Vst::IConnectionPoint* peer, FUnknown* hostContext, const char* command, double value) {
    return send(peer, hostContext, carrier::kFloat,
                [&](Vst::IAttributeList& attributes) { return attributes.setFloat(command, value); });
}

// The ids are compared as C strings; a null on either side never matches.
bool isCarrier(Vst::IMessage* message, const char* id) {
    if (!message || !id)
        return false;
    const char* messageId = message->getMessageID();
    return messageId && std::strcmp(messageId, id) == 0;
}

bool readTextMessage(Vst::IMessage* message, std::string& utf8) {
    if (!isCarrier(message, "TextMessage"))
        return false;
    Vst::IAttributeList* attributes = message->getAttributes();
    if (!attributes)
        return false;
    // The getString size allows 256 characters, and the 257th element keeps room for a terminator
    // even when the host fills all of them.
    Vst::TChar text[257] = {};
    if (attributes->getString("Text", text, 256 * sizeof(Vst::TChar)) != kResultOk)
        return false;
    // This forces termination whatever the host wrote.
    text[256] = 0;
    String converted(text);
    converted.toMultiByte(kCP_Utf8);
    // A failed conversion leaves text8 null, which becomes an empty string rather than an error.
    utf8 = converted.text8() ? converted.text8() : "";
    return true;
}

bool readBinary(Vst::IMessage* message, const char* command, BinaryPayload& out) {
    Vst::IAttributeList* attributes = message ? message->getAttributes() : nullptr;
    if (!attributes)
        return false;
    const void* data = nullptr;
    uint32 size = 0;
    if (attributes->getBinary(command, data, size) != kResultOk)
        return false;
    // Null data with size zero is accepted: `out` then holds a null pointer and size 0.
    if (!data && size > 0)
        return false;
    out.data = static_cast<const uint8_t*>(data);
    out.size = size;
    return true;
}

bool readInt(Vst::IMessage* message, const char* command, int64_t& out) {
    Vst::IAttributeList* attributes = message ? message->getAttributes() : nullptr;
    int64 value = 0;
    if (!attributes || attributes->getInt(command, value) != kResultOk)
        return false;
    out = value;
    return true;
}

bool readFloat(Vst::IMessage* message, const char* command, double& out) {
    Vst::IAttributeList* attributes = message ? message->getAttributes() : nullptr;
    double value = 0.0;
    if (!attributes || attributes->getFloat(command, value) != kResultOk)
        return false;
    out = value;
    return true;
}

Vst3IncomingMessage::Vst3IncomingMessage(Vst::IMessage* incoming)
    : message(incoming),
      isBinary(isCarrier(incoming, carrier::kBinary)),
      isInt(isCarrier(incoming, carrier::kInt)),
      isFloat(isCarrier(incoming, carrier::kFloat)) {}

// The carrier is checked first, so a command name used by several carriers is read only from the
// matching kind.
bool Vst3IncomingMessage::binary(const char* command, BinaryPayload& out) const {
    return isBinary && readBinary(message, command, out);
}

bool Vst3IncomingMessage::integer(const char* command, int64_t& out) const {
    return isInt && readInt(message, command, out);
}

bool Vst3IncomingMessage::floating(const char* command, double& out) const {
    return isFloat && readFloat(message, command, out);
}

// This tests the same two conditions `send` and `createMessage` need: a connected peer and a host
// that can allocate messages.
bool PeerMessageSink::canSend() const {
    if (!owner.getPeer())
        return false;
    FUnknownPtr<Vst::IHostApplication> host(owner.getHostContext());
    return host.get() != nullptr;
}

// The send result is dropped; a message that cannot be delivered is simply lost.
void PeerMessageSink::sendBinary(const char* command, const void* bytes, uint32_t size) {
    sendBinaryMessage(owner.getPeer(), owner.getHostContext(), command, bytes, size);
}

void PeerMessageSink::sendInt(const char* command, int64_t value) {
    sendIntMessage(owner.getPeer(), owner.getHostContext(), command, value);
}

void PeerMessageSink::sendFloat(const char* command, double value) {
    sendFloatMessage(owner.getPeer(), owner.getHostContext(), command, value);
}

}  // namespace skinthunder
