/*
 * Answers the host's vendor-specific calls. The index is split into family and item, and each
 * family goes to its own answer function. Two families write fixed answers into the host's buffer.
 * The third reads what the host passes and prints it to the trace. All buffer access goes through
 * memcpy.
 */
#include "vst2/NksVendorCalls.h"

#include <cinttypes>
#include <cstdint>
#include <cstring>

namespace skinthunder::nks {

namespace {

constexpr uint32_t kFamilyUpper = 0x4E49;  // "NI"
constexpr uint32_t kFamilyMixed = 0x4E69;  // "Ni"
constexpr uint32_t kFamilyLower = 0x6E69;  // "ni"

// memcpy copies the bytes of T, so the host's buffer needs no particular alignment or type.
template <typename T>
void writeAt(void* ptr, T value) {
    std::memcpy(ptr, &value, sizeof value);
}

template <typename T>
T readAt(const void* ptr) {
    T value;
    std::memcpy(&value, ptr, sizeof value);
    return value;
}

// "NI": one integer of the item's size.
VstIntPtr answerUpper(uint32_t item, void* ptr) {
    // In this family a null buffer gets no answer at all, so the result is 0.
    if (!ptr)
        return 0;
    switch (item) {
        case 12:
            writeAt<int32_t>(ptr, 3);
            return 1;
        case 13:
            writeAt<int32_t>(ptr, 0);
            return 1;
        case 32:
            writeAt<int64_t>(ptr, 1);
            return 1;
        default:
            return 0;
    }
}

// "Ni": an int64 and a flag byte after it.
VstIntPtr answerMixed(uint32_t item, void* ptr) {
    // The answer is chosen before the buffer is looked at. That is why the result can be 1 even
    // when there is nothing to write into.
    int64_t number = 0;
    uint8_t flag = 0;
    switch (item) {
        case 12:
            number = 4;
            flag = 0;
            break;
        case 13:
            number = 4;
            flag = 1;
            break;
        case 32:
            number = 8;
            flag = 1;
            break;
        default:
            return 0;
    }
    if (ptr) {
        writeAt<int64_t>(ptr, number);
        // The flag byte goes right after the int64 at offset 8, so any buffer passed must hold at
        // least 9 bytes.
        writeAt<uint8_t>(static_cast<uint8_t*>(ptr) + sizeof(int64_t), flag);
    }
    return 1;
}

// "ni": the host tells; the effect traces.
VstIntPtr answerLower(uint32_t item, VstIntPtr value, void* ptr, std::FILE* trace) {
    if (item == 13) {
        // value must match the size of what is read: 4 for this int32, and 8 for the int64 further
        // down.
        if (!ptr || value != 4)
            return 0;
        const int32_t mode = readAt<int32_t>(ptr);
        // Any mode other than 1 or 2, including 0 and negative modes, prints as not embedded.
        const char* view = mode == 2 ? "compact" : mode == 1 ? "big" : "not embedded";
        if (trace) {
            std::fprintf(trace, "Set the plugin to %s view\n", view);
            // Each line is flushed at once, so it reaches the trace before the call returns.
            std::fflush(trace);
        }
        return 1;
    }
    if (item == 32) {
        if (!ptr || value != 8)
            return 0;
        const int64_t version = readAt<int64_t>(ptr);
        if (trace) {
            std::fprintf(trace, "Current nks version of the host is: %" PRId64 "\n", version);
            std::fflush(trace);
        }
        return 1;
    }
    return 0;
}

}  // namespace

VstIntPtr answerNksCall(VstInt32 index, VstIntPtr value, void* ptr, std::FILE* trace) {
    // Casting to unsigned keeps a negative index's bits, so the shift brings in no sign bits.
    // Example: 0x4E49000C gives family 0x4E49 and item 12.
    const auto bits = static_cast<uint32_t>(index);
    const uint32_t family = bits >> 16;
    const uint32_t item = bits & 0xFFFF;
    switch (family) {
        case kFamilyUpper:
            return answerUpper(item, ptr);
        case kFamilyMixed:
            return answerMixed(item, ptr);
        case kFamilyLower:
            return answerLower(item, value, ptr, trace);
        default:
            return 0;
    }
}

}  // namespace skinthunder::nks
