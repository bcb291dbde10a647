#pragma once

// A reference-counted object of the AAX layer answering one interface (and IACFUnknown). Every
// such object alive counts against ACFCanUnloadNow.

#include "platform/aax/AcfUnknown.h"

#include <atomic>

namespace aax {

// How many of the layer's objects are alive in this module.
std::atomic<int>& liveObjects();

template <typename Interface>
class AaxObject : public Interface {
public:
    AaxObject(const AaxObject&) = delete;
    AaxObject& operator=(const AaxObject&) = delete;

    ACFRESULT QueryInterface(const acfIID& iid, void** object) override {
        if (!object)
            return ACF_E_POINTER;
        if (iid == IID_IACFUnknown || iid == interfaceId) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return ACF_OK;
        }
        *object = nullptr;
        return ACF_E_NOINTERFACE;
    }
    acfUInt32 AddRef() override { return ++references; }
    acfUInt32 Release() override {
        const acfUInt32 left = --references;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    // Starts with one reference, the creator's.
    explicit AaxObject(const acfIID& interfaceId) : interfaceId(interfaceId) { ++liveObjects(); }
    virtual ~AaxObject() { --liveObjects(); }

private:
    const acfIID interfaceId;
    std::atomic<acfUInt32> references{1};
};

}  // namespace aax
