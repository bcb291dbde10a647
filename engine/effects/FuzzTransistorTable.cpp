#include "engine/effects/FuzzTransistorTable.h"

namespace skinthunder {

const std::array<double, FuzzTransistorTable::kAnchors>& FuzzTransistorTable::anchors() {
    static const std::array<double, kAnchors> points = {
        142.1541, 133.9790, 125.3978, 116.3771, 106.8726, 96.8241, 86.1474, 74.7210, 62.3823, 49.7876, 42.0922,
        38.6023,  36.5527,  35.1263,  34.0384,  33.1611,  32.4271, 31.7966, 31.2443, 30.7532, 30.3112};
    return points;
}

FuzzTransistorTable buildFuzzTransistorTable() {
    constexpr int n = FuzzTransistorTable::kAnchors;
    constexpr double h = FuzzTransistorTable::kAnchorSpacing;
    constexpr int perInterval = 100;  // entries per anchor spacing (0.5 x 200)
    const auto& y = FuzzTransistorTable::anchors();

    double secant[n - 1];
    for (int k = 0; k < n - 1; ++k)
        secant[k] = (y[k + 1] - y[k]) / h;

    // Slopes at the anchors. Interior: harmonic mean of the two secants when they share
    // a sign (they all do here), which keeps every slope within twice the smaller secant
    // and so inside the monotonicity region; a sign change or flat secant gives slope 0.
    double slope[n];
    slope[0] = secant[0];
    slope[n - 1] = secant[n - 2];
    for (int k = 1; k < n - 1; ++k) {
        const double s0 = secant[k - 1];
        const double s1 = secant[k];
        slope[k] = (s0 * s1 > 0.0) ? 2.0 / (1.0 / s0 + 1.0 / s1) : 0.0;
    }

    FuzzTransistorTable table;
    for (int k = 0; k < n - 1; ++k) {
        for (int e = 0; e < perInterval; ++e) {
            const double t = static_cast<double>(e) / perInterval;
            const double t2 = t * t;
            const double t3 = t2 * t;
            const double h00 = 2.0 * t3 - 3.0 * t2 + 1.0;
            const double h10 = t3 - 2.0 * t2 + t;
            const double h01 = -2.0 * t3 + 3.0 * t2;
            const double h11 = t3 - t2;
            const double v = h00 * y[k] + h10 * h * slope[k] + h01 * y[k + 1] + h11 * h * slope[k + 1];
            table.values[k * perInterval + e] = static_cast<float>(v);
        }
    }
    table.values[FuzzTransistorTable::kEntries - 1] = static_cast<float>(y[n - 1]);
    table.restValue = 0.0;
    table.restValue = table.lookup(FuzzTransistorTable::kRestInput);
    return table;
}

const FuzzTransistorTable& FuzzTransistorTable::instance() {
    static const FuzzTransistorTable shared = buildFuzzTransistorTable();
    return shared;
}

}  // namespace skinthunder
