#pragma once

// The component framework AAX plug-ins are reached through: COM-style interfaces, each named by a
// 16-byte id, reference counted, answering 32-bit result codes. A module exports seven functions
// (see AaxModule.h); everything else is reached through the interfaces they hand out.

#include <cstdint>
#include <cstring>

using acfUInt32 = uint32_t;
using acfSInt32 = int32_t;
using acfUInt64 = uint64_t;
using acfSInt64 = int64_t;
using ACFRESULT = int32_t;

struct acfUID {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};
static_assert(sizeof(acfUID) == 16, "acfUID");
using acfIID = acfUID;
using acfCLSID = acfUID;

inline bool operator==(const acfUID& a, const acfUID& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
inline bool operator!=(const acfUID& a, const acfUID& b) {
    return !(a == b);
}

// Results, with the values of the COM result codes they mirror.
constexpr ACFRESULT ACF_OK = 0;
constexpr ACFRESULT ACF_FALSE = 1;
constexpr ACFRESULT ACF_E_NOTIMPL = static_cast<ACFRESULT>(0x80004001u);
constexpr ACFRESULT ACF_E_NOINTERFACE = static_cast<ACFRESULT>(0x80004002u);
constexpr ACFRESULT ACF_E_POINTER = static_cast<ACFRESULT>(0x80004003u);
constexpr ACFRESULT ACF_E_UNEXPECTED = static_cast<ACFRESULT>(0x8000FFFFu);
constexpr ACFRESULT ACF_E_OUTOFMEMORY = static_cast<ACFRESULT>(0x8007000Eu);
constexpr ACFRESULT ACF_E_INVALIDARG = static_cast<ACFRESULT>(0x80070057u);
constexpr ACFRESULT ACF_CLASS_E_NOAGGREGATION = static_cast<ACFRESULT>(0x80040110u);
constexpr ACFRESULT ACF_CLASS_E_CLASSNOTAVAILABLE = static_cast<ACFRESULT>(0x80040111u);

inline bool acfFailed(ACFRESULT result) {
    return result < 0;
}

class IACFUnknown {
public:
    virtual ACFRESULT QueryInterface(const acfIID& iid, void** object) = 0;
    virtual acfUInt32 AddRef() = 0;
    virtual acfUInt32 Release() = 0;

protected:
    ~IACFUnknown() = default;
};

class IACFClassFactory : public IACFUnknown {
public:
    // Makes a new object answering `iid`; an `outer` object (aggregation) is refused.
    virtual ACFRESULT CreateInstance(IACFUnknown* outer, const acfIID& iid, void** object) = 0;

protected:
    ~IACFClassFactory() = default;
};

// The ids of the two base interfaces (those of their COM counterparts).
constexpr acfIID IID_IACFUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr acfIID IID_IACFClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
