#pragma once

// Checks on a VST3 module's factory shared by the tests of the plug-in layer's own test
// bundle and of the real plug-in bundle. Only for test programs that link the headless
// host (skinthunder_vst3host).

#include "tools/vst3host/Module.h"

#include "pluginterfaces/base/ipluginbase.h"

#include <gtest/gtest.h>

namespace skinthunder::test {

// A second call of the module's GetPluginFactory hands out the very factory the module
// already holds, with one more reference on it.
inline void expectGetPluginFactoryToShareTheHeldFactory(const vst3host::Module& module) {
    using namespace Steinberg;
    auto getFactory = reinterpret_cast<GetFactoryProc>(module.symbol("GetPluginFactory"));
    ASSERT_NE(getFactory, nullptr);
    IPluginFactory* held = module.factory();
    const uint32 before = held->addRef() - 1;
    held->release();

    IPluginFactory* again = getFactory();
    EXPECT_EQ(again, held);
    EXPECT_EQ(held->addRef(), before + 2);
    held->release();
    again->release();
}

}  // namespace skinthunder::test
