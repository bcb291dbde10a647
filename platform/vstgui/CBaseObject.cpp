/*
 * Releases references and answers notifications; the base object ignores every message.
 */
#include "platform/vstgui/CBaseObject.h"

namespace VSTGUI {

void CBaseObject::forget() {
    if (--references_ == 0)
        delete this;
}

CMessageResult CBaseObject::notify(CBaseObject*, const char*) {
    return kMessageUnknown;
}

}  // namespace VSTGUI
