#pragma once

// How a master level meter moves from one peak report to the next (the plug-in reports the
// peak sums of each timer tick; the meter holds a peak and lets it fall).

namespace skinthunder {

// The level of one master meter view: the value it draws (linear amplitude), the peak it
// holds and the factor by which that peak decays per report.
struct MeterState {
    float value = 0.0f;
    float peakState = 0.0f;
    float decayFactor = 0.85f;
};

// One report: the peak, scaled by 0.707, replaces a lower held peak; otherwise the held peak
// decays (and falls to 0 below 1e-30). The meter shows the held peak.
inline void applyMeterPeak(MeterState& meter, float peak) {
    const float v = peak * 0.707f;
    if (meter.peakState <= v) {
        meter.peakState = v;
    } else {
        meter.peakState *= meter.decayFactor;
        if (meter.peakState < 1e-30f)
            meter.peakState = 0.0f;
    }
    meter.value = meter.peakState;
}

}  // namespace skinthunder
