/*
 * Models a fuzz distortion on the left channel only and copies the result to the right. Each
 * sample passes an input network, a recursive filter whose coefficients are recomputed per sample
 * from the smoothed drive and gain pots, and then three transistor stages. Each stage combines
 * resonator, feedback and high-pass states with a lookup in the shared FuzzTransistorTable. init
 * clears every state and sets the fixed coefficients, and it runs both at construction and in
 * prepare. After each block, tiny states are flushed to zero.
 */
#include "engine/effects/DistofuzzEffect.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/effects/EffectMath.h"

namespace skinthunder {

using effectmath::isSubnormal;

namespace {

// Input network: a_k = ((alpha d + beta) d + gamma) P + epsilon.
constexpr double kAlpha[6] = {-6.250673553311089e-05,  6.227999973871504e-05,  0.00012138357938059679,
                              -0.00012093757772708877, -5.887910288327219e-05, 5.865983702416001e-05};
constexpr double kBeta[6] = {5.859678684923507e-05,  -5.8311165531848e-05,   -0.00011370056159487569,
                             0.00011313678537064472, 5.5106033781426906e-05, -5.4827878874583016e-05};
constexpr double kGamma[6] = {3.913371463140153e-06, -3.96540299899099e-06, -7.689652585264858e-06,
                              7.794140641466314e-06, 3.776281122124685e-06, -3.828737642475307e-06};
constexpr double kEpsilon[6] = {2.44402781742033e-09, 1.22201390871017e-08, 2.44402781742033e-08,
                                2.44402781742033e-08, 1.22201390871017e-08, 2.44402781742033e-09};

// b_k = (((lambda t + mu) d + nu t + xi) d P) + rho t + sigma.
constexpr double kLambda[6] = {7.487049654421276e-15,  -1.1694114803485515e-14, -6.5599690107140644e-15,
                               1.4974099308842536e-14, -9.270806437071966e-16,  -3.2799845053570437e-15};
constexpr double kMu[6] = {-7.487049654421276e-15,  1.1694114803485515e-14, 6.5599690107140644e-15,
                           -1.4974099308842536e-14, 9.270806437071966e-16,  3.2799845053570437e-15};
constexpr double kNu[6] = {4.982431811236389e-13, -4.940361159745746e-13, -1.0049004925454043e-12,
                           9.964863622472758e-13, 5.066573114217674e-13,  -5.024502462727031e-13};
constexpr double kXi[6] = {-4.982431811236389e-13, 4.940361159745746e-13,  1.0049004925454043e-12,
                           -9.964863622472758e-13, -5.066573114217674e-13, 5.024502462727031e-13};
constexpr double kRho[6] = {-2.2303869580222512e-08, 2.2301546335914067e-08,  4.460773916044485e-08,
                            -4.460309267182796e-08,  -2.2303869580222512e-08, 2.2301546335914067e-08};
constexpr double kSigma[6] = {2.2303869580222512e-08, -2.2301546335914067e-08, -4.460773916044485e-08,
                              4.460309267182796e-08,  2.2303869580222512e-08,  -2.2301546335914067e-08};

constexpr double kStageGain = 0.9302847925323914;
constexpr double kInputPole = 0.8605695850647829;
constexpr double kResonant1 = 1.8405051250752198;
constexpr double kResonant2 = 0.8612942439318627;
constexpr double kResonantGain = 0.9254498422517706;
constexpr double kPotKeep = 0.993;
constexpr double kPotMove = 0.007;

// States this small are inaudible; clearing them keeps silent tails from settling in
// the slow sub-normal range.
constexpr double kFlushBelow = 1e-30;

inline void flush(double& v) {
    v = effectmath::flushBelow(v, kFlushBelow);
}

}  // namespace

// Every instance points at the one shared table.
DistofuzzEffect::DistofuzzEffect() : table(&FuzzTransistorTable::instance()) {
    init();
}

// The sample rate is ignored; init always resets to kModelRate and clears all stages.
void DistofuzzEffect::prepare(double, int) {
    init();
}

bool DistofuzzEffect::setParameter(int index, double value) {
    // Drive is stored raw; gain is mapped from 0..1 to 0.1..1. Other indices are ignored, and the
    // call returns false.
    if (index == kDrive)
        drive = static_cast<float>(value);
    else if (index == kGain)
        gain = static_cast<float>(value * 0.9 + 0.1);
    return false;
}

void DistofuzzEffect::init() {
    modelRate = kModelRate;
    potDrive = potGain = 0.0;
    network.fill(0.0);
    networkOutput = 0.0;
    for (Stage& s : stages)
        s = Stage{};

    const double a = std::tan(0.006126461864143361);  // pi x 86 / 44100
    const double b = 1.0 / a + 1.0;
    // The feedback and high-pass coefficients depend only on fixed constants, so init computes
    // them once.
    kf = 0.027 / b;
    af = -(1.0 - 1.0 / a) / b;

    hc = 1.0 / std::tan(0.0022083757882377228);  // pi x 31 / 44100
    kh = 0.025 / (hc + 1.0);
    ah = -(1.0 - hc) / (hc + 1.0);

    // The first stage's input gain carries the square of the model rate on top of the common stage
    // gain.
    firstStageGain = kModelRate * kModelRate * kStageGain;
}

// Inline so that it is inlined into the sample loop even in position-independent builds.
inline double DistofuzzEffect::processStage(Stage& st, double e, double inputGain) {
    // Every new value is computed from the stage's previous-sample states before any state is
    // overwritten, so the update order below does not change the result.
    const double s = (e + st.previousInput) * inputGain - kInputPole * st.input;
    const double r = s - (kResonant1 * st.resonant1 + kResonant2 * st.resonant2);
    const double f = (st.output1 + st.output2) * kf + af * st.feedback;
    // The sum is offset by the table's rest input, and the lookup result has the rest output
    // subtracted, so a silent stage sits at 0.
    const double drive = (r + 2.0 * st.resonant1 + st.resonant2) * kResonantGain + f + FuzzTransistorTable::kRestInput;
    const double o = table->lookup(drive) - FuzzTransistorTable::kRestOutput;
    const double h = (hc * o - hc * st.output1) * kh + ah * st.highPass;

    st.previousInput = e;
    st.input = s;
    st.resonant2 = st.resonant1;
    st.resonant1 = r;
    st.output2 = st.output1;
    st.output1 = o;
    st.feedback = f;
    st.highPass = h;
    return h;
}

void DistofuzzEffect::processChannel(float* buffer, int count) {
    const double P = modelRate;
    // The pots move toward one minus the setting: drive 1 gives a pot target of 0.
    const double driveTarget = 1.0 - static_cast<double>(drive);
    const double gainTarget = 1.0 - static_cast<double>(gain);
    double a[6];
    double b[6];

    for (int n = 0; n < count; ++n) {
        // One-pole pot smoothing per sample, with 0.7% of the gap closed each step.
        potDrive = kPotKeep * potDrive + kPotMove * driveTarget;
        potGain = kPotKeep * potGain + kPotMove * gainTarget;
        const double d = potDrive;
        const double t = potGain;
        for (int k = 0; k < 6; ++k) {
            // Coefficients are rebuilt every sample from the smoothed pots d and t and the model
            // rate P, so pot movement changes the filter smoothly.
            a[k] = ((kAlpha[k] * d + kBeta[k]) * d + kGamma[k]) * P + kEpsilon[k];
            b[k] = (((kLambda[k] * t + kMu[k]) * d + kNu[k] * t + kXi[k]) * d * P) + kRho[k] * t + kSigma[k];
        }

        const double x = buffer[n];
        // w is the new network state: the input minus the feedback of earlier states, normalised
        // by a[0]; v is the output from w and the same history.
        const double w =
            x -
            (a[1] * network[0] + a[2] * network[1] + a[3] * network[2] + a[4] * network[3] + a[5] * network[4]) / a[0];
        const double v = (b[0] * w + b[1] * network[0] + b[2] * network[1] + b[3] * network[2] + b[4] * network[3] +
                          b[5] * network[4]) /
                         a[0];
        // Shifts the history so that network[0] holds the newest state.
        for (int k = kNetworkOrder - 1; k > 0; --k)
            network[k] = network[k - 1];
        network[0] = w;
        networkOutput = v;

        double h = processStage(stages[0], v, firstStageGain);
        h = processStage(stages[1], h, kStageGain);
        h = processStage(stages[2], h, kStageGain);
        buffer[n] = static_cast<float>(h);
    }
    flushTinyState();
}

void DistofuzzEffect::process(const EffectBlock& block) {
    processChannel(block.left, block.count);
    // The copy is skipped when there is no right buffer or it is the same memory as the left.
    if (block.right != nullptr && block.right != block.left)
        std::memcpy(block.right, block.left, sizeof(float) * static_cast<size_t>(std::max(0, block.count)));
}

void DistofuzzEffect::flushTinyState() {
    flush(potDrive);
    flush(potGain);
    for (double& w : network)
        flush(w);
    flush(networkOutput);
    for (Stage& s : stages) {
        flush(s.previousInput);
        flush(s.input);
        flush(s.resonant1);
        flush(s.resonant2);
        flush(s.output1);
        flush(s.output2);
        flush(s.feedback);
        flush(s.highPass);
    }
}

// True if any pot, network or stage state is subnormal; flushTinyState clears states below 1e-30,
// which covers that range.
bool DistofuzzEffect::hasSubnormalState() const {
    bool found = isSubnormal(potDrive) || isSubnormal(potGain) || isSubnormal(networkOutput);
    for (double w : network)
        found = found || isSubnormal(w);
    for (const Stage& s : stages)
        found = found || isSubnormal(s.previousInput) || isSubnormal(s.input) || isSubnormal(s.resonant1) ||
                isSubnormal(s.resonant2) || isSubnormal(s.output1) || isSubnormal(s.output2) ||
                isSubnormal(s.feedback) || isSubnormal(s.highPass);
    return found;
}

}  // namespace skinthunder
