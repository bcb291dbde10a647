#include "platform/vstgui/IPlatformFrame.h"

namespace VSTGUI {
namespace {

PlatformFrameFactory& factoryCell() {
    static PlatformFrameFactory factory;
    return factory;
}

}  // namespace

void setPlatformFrameFactory(PlatformFrameFactory factory) {
    factoryCell() = std::move(factory);
}

const PlatformFrameFactory& getPlatformFrameFactory() {
    return factoryCell();
}

}  // namespace VSTGUI
