#pragma once

#include <cstdint>

namespace skinthunder {

// The engine's copy of the host's process context, written once per block.
struct TransportState {
    bool playing = false;
    bool contextValid = false;
    bool cycleActive = false;
    bool projectTimeMusicValid = false;
    bool barPositionValid = false;
    bool tempoValid = false;
    double tempo = 120.0;  // the host tempo when tempoValid, else 120
    double timeSigNumerator = 4.0;
    double timeSigDenominator = 4.0;
    int64_t projectTimeSamples = 0;
    int64_t continousTimeSamples = 0;
    int64_t systemTime = 0;
    double barPositionMusic = 0.0;   // 0 when not valid
    double projectTimeMusic = 0.0;   // quarter notes; 0 when not valid
    double hostSampleRate = 44100.0;
    double samplesPerBeat = 22050.0; // hostSampleRate x 60 / tempo
    double cycleStartMusic = 0.0;
    double cycleEndMusic = 0.0;
};

}  // namespace skinthunder
