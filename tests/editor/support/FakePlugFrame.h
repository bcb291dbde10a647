#pragma once

// A host's plug frame for the editor's tests: a resize request is answered as the host chooses
// (agree or refuse); an agreed request is followed by the view's `onSize` with the new size, as
// hosts do. Every request is recorded.

#include <vector>

#include "pluginterfaces/gui/iplugview.h"

namespace skinthunder::test {

class FakePlugFrame final : public Steinberg::IPlugFrame {
public:
    bool agree = true;
    std::vector<Steinberg::ViewRect> requests;

    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override {
        requests.push_back(*newSize);
        if (!agree)
            return Steinberg::kResultFalse;
        view->onSize(newSize);
        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::IPlugFrame::iid) ||
            Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid)) {
            *obj = this;
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

}  // namespace skinthunder::test
