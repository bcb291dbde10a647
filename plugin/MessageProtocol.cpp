/*
 * Packs plug-in data into byte blocks and moves them between connection points as VST3 messages.
 * Integers are written little-endian one byte at a time, and texts end at a zero byte, so a
 * StripTextRecord is two int32 fields followed by its text. createMessage builds each outgoing
 * message through the host, and `send` fills it. The message ID names the carrier kind (binary,
 * int or float), while the attribute key names the command. The read functions pull one command's
 * value back out of a received message.
 */
#include "plugin/MessageProtocol.h"

#include <algorithm>

#include "pluginterfaces/vst/ivstattributes.h"
#include "pluginterfaces/vst/ivsthostapplication.h"

namespace skinthunder {

using namespace Steinberg;

namespace {

// Writes little-endian whatever the machine's byte order: -2 becomes 0xFFFFFFFE and lands as FE FF
// FF FF. The caller must leave four bytes from `offset` inside the vector.
void putInt32(std::vector<uint8_t>& bytes, size_t offset, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (size_t k = 0; k < 4; ++k)
        bytes[offset + k] = static_cast<uint8_t>(bits >> (8 * k));
}

// The inverse of putInt32, so FE FF FF FF reads back as -2. Reads exactly four bytes from `bytes`.
int32_t getInt32(const uint8_t* bytes) {
    uint32_t bits = 0;
    for (size_t k = 0; k < 4; ++k)
        bits |= static_cast<uint32_t>(bytes[k]) << (8 * k);
    return static_cast<int32_t>(bits);
}

// Creates the message, lets `set` fill its attribute and hands it to the peer.
template <class Set>
tresult send(Vst::IConnectionPoint* peer, FUnknown* hostContext, const char* id, Set set) {
    // Each failure before notify answers kResultFalse; after that, the result is the peer's own.
    if (!peer)
        return kResultFalse;
    // The IPtr releases the message when send returns, after the peer's notify has run.
    IPtr<Vst::IMessage> message = createMessage(hostContext, id);
    if (!message)
        return kResultFalse;
    Vst::IAttributeList* attributes = message->getAttributes();
    if (!attributes || set(*attributes) != kResultOk)
        return kResultFalse;
    return peer->notify(message);
}

}  // namespace

std::vector<uint8_t> StripTextRecord::encode() const {
    // The vector is zero-filled, so the byte after the copied text is already the terminator
    // without a separate write.
    std::vector<uint8_t> bytes(kHeaderSize + text.size() + 1, 0);
    putInt32(bytes, 0, strip);
    putInt32(bytes, 4, flag);
    std::copy(text.begin(), text.end(), bytes.begin() + kHeaderSize);
    return bytes;
}

bool StripTextRecord::decode(const void* bytes, size_t size, StripTextRecord& out) {
    // Only the header is required. The text may be empty or unterminated, and `out` is written
    // only when the header fits.
    if (!bytes || size < kHeaderSize)
        return false;
    const auto* p = static_cast<const uint8_t*>(bytes);
    out.strip = getInt32(p);
    out.flag = getInt32(p + 4);
    // The text stops at its first zero byte, so a text that holds a zero comes back cut there.
    out.text = decodeText(p + kHeaderSize, size - kHeaderSize);
    return true;
}

std::string decodeText(const void* bytes, size_t size) {
    if (!bytes || size == 0)
        return {};
    const auto* text = static_cast<const char*>(bytes);
    // memchr is bounded by `size`: "ab\0cd" with size 5 gives "ab", and "abc" with size 3 and no
    // zero gives "abc".
    const auto* end = static_cast<const char*>(std::memchr(text, '\0', size));
    return std::string(text, end ? end : text + size);
}

std::vector<uint8_t> encodeTerminatedText(const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    // The terminator is appended after any zero bytes the text already holds, so a reader using
    // decodeText stops at the first of them.
    bytes.push_back(0);
    return bytes;
}

std::array<uint8_t, payload::kPresetNameSize> encodePresetName(const std::string& name) {
    std::array<uint8_t, payload::kPresetNameSize> bytes{};
    // Longer names are cut at the array size. A name as long as the array leaves no zero byte in
    // it, while shorter names keep zero padding after them.
    std::copy_n(name.begin(), std::min(name.size(), bytes.size()), bytes.begin());
    return bytes;
}

IPtr<Vst::IMessage> createMessage(FUnknown* hostContext, const char* id) {
    if (!hostContext)
        return nullptr;
    // The context must offer IHostApplication, because the host allocates the message.
    FUnknownPtr<Vst::IHostApplication> host(hostContext);
    if (!host)
        return nullptr;
    // owned() adopts the reference the host handed out instead of adding another.
    IPtr<Vst::IMessage> message = owned(Vst::allocateMessage(host));
    if (message)
        message->setMessageID(id);
    return message;
}

tresult sendBinaryMessage(Vst::IConnectionPoint* peer, FUnknown* hostContext, const char* command,
                          const void* bytes, uint32_t size) {
    // A null block with a size would make the attribute list read nowhere.
    if (!bytes && size > 0)
        return kInvalidArgument;
    // Gives setBinary a real address when no bytes and a size of 0 are passed; because it is
    // static, it outlives the call.
    static const uint8_t empty = 0;
    // The lambda captures by reference, which holds because send calls it before returning.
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

bool isCarrier(Vst::IMessage* message, const char* id) {
    if (!message || !id)
        return false;
    // IDs are compared as C strings, and a message with no ID never matches.
    const char* messageId = message->getMessageID();
    return messageId && std::strcmp(messageId, id) == 0;
}

bool readBinary(Vst::IMessage* message, const char* command, BinaryPayload& out) {
    Vst::IAttributeList* attributes = message ? message->getAttributes() : nullptr;
    if (!attributes)
        return false;
    const void* data = nullptr;
    uint32 size = 0;
    // On success `data` points at the bytes the attribute list holds, not a copy, so `out` is only
    // usable while the message lives.
    if (attributes->getBinary(command, data, size) != kResultOk)
        return false;
    // A null pointer with a size of 0 is accepted as an empty payload.
    if (!data && size > 0)
        return false;
    out.data = static_cast<const uint8_t*>(data);
    out.size = size;
    return true;
}

bool readInt(Vst::IMessage* message, const char* command, int64_t& out) {
    Vst::IAttributeList* attributes = message ? message->getAttributes() : nullptr;
    int64 value = 0;
    // `out` is left untouched when the message, its attributes or the command is missing.
    if (!attributes || attributes->getInt(command, value) != kResultOk)
        return false;
    out = value;
    return true;
}

bool readFloat(Vst::IMessage* message, const char* command, double& out) {
    Vst::IAttributeList* attributes = message ? message->getAttributes() : nullptr;
    double value = 0.0;
    // As in readInt, `out` changes only on success.
    if (!attributes || attributes->getFloat(command, value) != kResultOk)
        return false;
    out = value;
    return true;
}

}  // namespace skinthunder
