#include "engine/ScopeRing.h"

#include <algorithm>
#include <cmath>

#include "engine/effects/WideForm.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif
#if defined(SKINTHUNDER_WIDE_FORM)
#include <immintrin.h>
#endif

namespace skinthunder {

int8_t ScopeRing::scopeValue(float x) {
    const double scaled = std::trunc(static_cast<double>(x) * 127.0);
    if (!std::isfinite(scaled) || std::fabs(scaled) > 2147483647.0)
        return 0;
    const auto wide = static_cast<int64_t>(scaled);
    return static_cast<int8_t>(static_cast<uint8_t>(wide & 0xFF));
}

namespace {

// scopeValue for a run of samples. The conversion truncates each value times 127 (exact
// in double precision) to int32; a value beyond the int32 range or not finite gives the
// conversion's 0x80000000, whose low byte is 0, as scopeValue gives 0. The wide form does
// the same conversions four doubles to an instruction.
void scopeValuesPlain(const float* samples, int8_t* out, int32_t count) {
    int32_t i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128d scale = _mm_set1_pd(127.0);
    const __m128i lowByte = _mm_set1_epi32(0xFF);
    // Four int32 values of four samples, cut to their low bytes (0 .. 255).
    const auto bytes = [&](const float* x) {
        const __m128 v = _mm_loadu_ps(x);
        const __m128i low = _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtps_pd(v), scale));
        const __m128i high = _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(v, v)), scale));
        return _mm_and_si128(_mm_unpacklo_epi64(low, high), lowByte);
    };
    for (; i + 16 <= count; i += 16) {
        // 0 .. 255 passes both packs unchanged.
        const __m128i first = _mm_packs_epi32(bytes(samples + i), bytes(samples + i + 4));
        const __m128i second = _mm_packs_epi32(bytes(samples + i + 8), bytes(samples + i + 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(first, second));
    }
#endif
    for (; i < count; ++i)
        out[i] = ScopeRing::scopeValue(samples[i]);
}

#if defined(SKINTHUNDER_WIDE_FORM)
// Four int32 values of four samples, cut to their low bytes (0 .. 255).
SKINTHUNDER_TARGET_WIDE inline __m128i scopeBytesWide(const float* x) {
    const __m256d scaled = _mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(x)), _mm256_set1_pd(127.0));
    return _mm_and_si128(_mm256_cvttpd_epi32(scaled), _mm_set1_epi32(0xFF));
}

SKINTHUNDER_TARGET_WIDE void scopeValuesWide(const float* samples, int8_t* out, int32_t count) {
    int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i first = _mm_packs_epi32(scopeBytesWide(samples + i), scopeBytesWide(samples + i + 4));
        const __m128i second = _mm_packs_epi32(scopeBytesWide(samples + i + 8), scopeBytesWide(samples + i + 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(first, second));
    }
    for (; i < count; ++i)
        out[i] = ScopeRing::scopeValue(samples[i]);
}
#endif

void scopeValues(const float* samples, int8_t* out, int32_t count) {
#if defined(SKINTHUNDER_WIDE_FORM)
    if (effectmath::wideFormAvailable()) {
        scopeValuesWide(samples, out, count);
        return;
    }
#endif
    scopeValuesPlain(samples, out, count);
}

}  // namespace

void ScopeRing::push(const float* samples, int32_t count) {
    append(samples, count);
}

void ScopeRing::pushZeros(int32_t count) {
    append(nullptr, count);
}

void ScopeRing::append(const float* samples, int32_t count) {
    int32_t write = writeIndex.load(std::memory_order_relaxed);
    const int32_t read = readIndex.load(std::memory_order_acquire);
    // Room up to one short of the read index: a value arriving at a full ring is dropped.
    const int32_t room = (read - write - 1 + kSize) % kSize;
    int32_t left = std::clamp(count, 0, room);
    while (left > 0) {
        const int32_t span = std::min(left, kSize - write);
        if (!samples)
            std::fill(data + write, data + write + span, int8_t{0});
        else
            scopeValues(samples, data + write, span);
        if (samples)
            samples += span;
        left -= span;
        write = (write + span) % kSize;
    }
    writeIndex.store(write, std::memory_order_release);
}

int32_t ScopeRing::read(int8_t* out) {
    const int32_t write = writeIndex.load(std::memory_order_acquire);
    const int32_t read = readIndex.load(std::memory_order_relaxed);
    const int32_t count = (write - read + kSize) % kSize;
    const int32_t first = std::min(count, kSize - read);
    std::copy(data + read, data + read + first, out);
    std::copy(data, data + (count - first), out + first);
    readIndex.store((read + count) % kSize, std::memory_order_release);
    return count;
}

void ScopeRing::clear() {
    readIndex.store(writeIndex.load(std::memory_order_acquire), std::memory_order_release);
}

}  // namespace skinthunder
