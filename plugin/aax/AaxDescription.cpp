/*
 * Builds the one AAX effect record that the AAX layer registers: a single effect with two variants
 * that share the MIDI input and output lists and differ in their id strings, codes and
 * auxiliary-output list (15 outputs of one channel in the first variant, two in the second). The
 * record is a file-local object. Its VST3 class id is filled only by the getter, which copies it
 * from the processor UID, so the AAX side and the VST3 factory name the same processor.
 */
#include "plugin/aax/AaxDescription.h"

#include "plugin/vst3/PluginIds.h"

#include <cstring>

namespace skinthunder {
namespace {

// Each list ends with an all-null entry after its last real entry, and both variants point at
// these same two MIDI lists.
const AaxMidiPortDescription kMidiInputs[] = {{"Skinthunder MIDI In", 0xFFFF}, {nullptr, 0}};
const AaxMidiPortDescription kMidiOutputs[] = {{"Skinthunder MIDI Out", 0xFFFF}, {nullptr, 0}};

// Outputs 2 to 16 next to the main output, one or two channels each.
const AaxAuxOutputDescription kMonoAuxOutputs[] = {{"Out 2", 1},  {"Out 3", 1},  {"Out 4", 1},  {"Out 5", 1},
                                                   {"Out 6", 1},  {"Out 7", 1},  {"Out 8", 1},  {"Out 9", 1},
                                                   {"Out 10", 1}, {"Out 11", 1}, {"Out 12", 1}, {"Out 13", 1},
                                                   {"Out 14", 1}, {"Out 15", 1}, {"Out 16", 1}, {nullptr, 0}};
const AaxAuxOutputDescription kStereoAuxOutputs[] = {{"Out 2", 2},  {"Out 3", 2},  {"Out 4", 2},  {"Out 5", 2},
                                                     {"Out 6", 2},  {"Out 7", 2},  {"Out 8", 2},  {"Out 9", 2},
                                                     {"Out 10", 2}, {"Out 11", 2}, {"Out 12", 2}, {"Out 13", 2},
                                                     {"Out 14", 2}, {"Out 15", 2}, {"Out 16", 2}, {nullptr, 0}};

// The empty entry after the second variant closes the table, as the all-null entries close the
// port lists.
const AaxPluginVariant kVariants[] = {
    {"com.marrowfeld.skinthunder.mono", "Skinthunder", aaxFourCharCode('S', 'K', 'N', '1'),
     aaxFourCharCode('S', 'K', 'A', '1'), 0, 1, 0, kMidiInputs, kMidiOutputs, kMonoAuxOutputs, nullptr, 0},
    {"com.marrowfeld.skinthunder.stereo", "Skinthunder", aaxFourCharCode('S', 'K', 'N', '2'),
     aaxFourCharCode('S', 'K', 'A', '2'), 0, 2, 0, kMidiInputs, kMidiOutputs, kStereoAuxOutputs, nullptr, 0},
    {},
};

// The class id stays zero here; the getter fills it.
AaxEffectDescription effectDescription = {"Marrowfeld",
                                          "Skinthunder",
                                          aaxFourCharCode('M', 'R', 'W', 'F'),
                                          aaxFourCharCode('S', 'K', 'N', 'T'),
                                          "Instrument",
                                          {},
                                          1,
                                          nullptr,
                                          kVariants};

}  // namespace

const AaxEffectDescription* getAaxEffectDescription() {
    // The copy runs on every call and rewrites the same bytes each time. The returned pointer
    // refers to the single file-local record, which lives for the whole program.
    std::memcpy(effectDescription.vst3ClassId, kProcessorUID.toTUID(), sizeof effectDescription.vst3ClassId);
    return &effectDescription;
}

}  // namespace skinthunder
