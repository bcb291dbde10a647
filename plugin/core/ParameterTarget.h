#pragma once

// Where a parameter change lands in the editor: the control registered for the id, and the
// few editor settings that follow parameters. In VST3 the `ParameterListener` (a dependent of
// every parameter) delivers the changes; in the native VST2 effect the effect does, for host
// changes and restored states. Both go through `deliverParameterChange`, so the rules of
// which id drives which setting are kept once. Main thread only.

#include <cstdint>

namespace skinthunder {

class ParameterTarget {
public:
    virtual ~ParameterTarget() = default;

    // Changes reach the target only while this is true (the editor's open flag).
    virtual bool isOpen() const = 0;
    // The control registered under the parameter id (0..1183), if any, takes the value and
    // redraws.
    virtual void parameterChanged(int32_t id, float value) = 0;
    // "Knob Speed" (188) changed: every knob's drag range follows.
    virtual void setKnobDragRange(double value) = 0;
    // "wav display" (208) changed: the waveform display's mode 0..3 and a redraw.
    virtual void setWaveformDisplayMode(int32_t mode) = 0;
    // An "Out index" parameter (112..127) changed: the strip page's output-bus menu takes the
    // value, whichever strip is selected.
    virtual void setOutputMenuValue(float value) = 0;
};

// Hands one parameter change to an open target: the control of the id takes the value in
// single precision, then 188 re-ranges the knobs, 208 sets the waveform mode round(v x 3)
// and 112..127 set the output menu. Ids outside 0..1183 and a closed target get nothing.
void deliverParameterChange(ParameterTarget& target, int32_t id, double value);

}  // namespace skinthunder
