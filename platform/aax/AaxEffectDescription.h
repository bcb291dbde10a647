#pragma once

// How a VST3 plug-in describes itself for AAX hosts: one static AaxEffectDescription whose
// variants (mono, stereo, ...) each become a component of the registered plug-in. The module
// gives it through its description getter; the AAX layer reads it at registration and whenever
// an effect is made (AaxModule.h).
//
// Lists end with a terminating record: the variant list with an all-zero record, the MIDI port
// and auxiliary output lists with a record whose name is null.

#include <cstdint>

// A four-character code as a 32-bit number, the first character in the most significant byte.
constexpr uint32_t aaxFourCharCode(char a, char b, char c, char d) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(d));
}

struct AaxMidiPortDescription {
    const char* name;
    uint32_t channelMask;  // bit n: MIDI channel n + 1
};

struct AaxAuxOutputDescription {
    const char* name;
    int32_t channels;
};

struct AaxMeterDescription {
    const char* name;
    uint32_t id;
};

struct AaxPluginVariant {
    const char* effectId;  // reverse-domain name of the variant
    const char* name;
    uint32_t nativeId;      // four-character code of the real-time plug-in
    uint32_t audioSuiteId;  // four-character code of the offline plug-in
    int32_t inputChannels;
    int32_t outputChannels;  // of the main output
    int32_t sideChainInputChannels;
    const AaxMidiPortDescription* midiInputs;   // null or a list
    const AaxMidiPortDescription* midiOutputs;  // null or a list
    const AaxAuxOutputDescription* auxOutputs;  // null or a list
    const AaxMeterDescription* meters;          // null or a list
    int32_t latency;                            // samples
};

struct AaxEffectDescription {
    const char* manufacturerName;
    const char* productName;
    uint32_t manufacturerId;  // four-character code
    uint32_t productId;       // four-character code
    const char* category;     // "Instrument", ...
    uint8_t vst3ClassId[16];  // the processor class the effects wrap
    int32_t version;
    const char* pageTableFile;         // null: none
    const AaxPluginVariant* variants;  // ended by an all-zero record
};
