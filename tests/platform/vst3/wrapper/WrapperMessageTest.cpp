// The messages the wrapper's host context makes for a processor and its controller: what is set
// is copied and read back only under its own name and type; an empty payload is a payload.

#include "platform/vst3/wrapper/WrapperHostContext.h"
#include "platform/vst3/wrapper/WrapperMessage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

IPtr<IMessage> newMessage(WrapperHostContext& context) {
    TUID cid;
    TUID iid;
    IMessage::iid.toTUID(cid);
    IMessage::iid.toTUID(iid);
    void* object = nullptr;
    if (context.createInstance(cid, iid, &object) != kResultOk)
        return nullptr;
    return owned(static_cast<IMessage*>(object));
}

TEST(WrapperMessageTest, AttributesAreCopiedAndReadByNameAndType) {
    IPtr<WrapperHostContext> context = owned(new WrapperHostContext("Test Host"));
    IPtr<IMessage> message = newMessage(*context);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->getMessageID(), nullptr);
    message->setMessageID("BinaryMessage");
    EXPECT_STREQ(message->getMessageID(), "BinaryMessage");

    IAttributeList* list = message->getAttributes();
    ASSERT_NE(list, nullptr);
    char payload[4] = {1, 2, 3, 4};
    ASSERT_EQ(list->setBinary("data", payload, sizeof payload), kResultOk);
    payload[0] = 9;  // the list kept its own copy
    ASSERT_EQ(list->setInt("count", -7), kResultOk);
    ASSERT_EQ(list->setFloat("position", 0.25), kResultOk);
    ASSERT_EQ(list->setString("name", STR16("Strip")), kResultOk);
    ASSERT_EQ(list->setBinary("empty", nullptr, 0), kResultOk);

    const void* data = nullptr;
    uint32 size = 0;
    ASSERT_EQ(list->getBinary("data", data, size), kResultOk);
    ASSERT_EQ(size, 4u);
    EXPECT_EQ(static_cast<const char*>(data)[0], 1);
    ASSERT_EQ(list->getBinary("empty", data, size), kResultOk);
    EXPECT_EQ(size, 0u);
    int64 count = 0;
    EXPECT_EQ(list->getInt("count", count), kResultOk);
    EXPECT_EQ(count, -7);
    double position = 0.0;
    EXPECT_EQ(list->getFloat("position", position), kResultOk);
    EXPECT_EQ(position, 0.25);
    TChar name[4] = {};
    EXPECT_EQ(list->getString("name", name, sizeof name), kResultOk);
    EXPECT_EQ(name[2], 'r');
    EXPECT_EQ(name[3], 0) << "cut to the buffer, terminated";

    // Another type or name under the same question gets nothing.
    EXPECT_EQ(list->getInt("data", count), kResultFalse);
    EXPECT_EQ(list->getBinary("count", data, size), kResultFalse);
    EXPECT_EQ(list->getFloat("missing", position), kResultFalse);
    EXPECT_EQ(list->setBinary("bad", nullptr, 4), kInvalidArgument);

    String128 host = {};
    ASSERT_EQ(context->getName(host), kResultOk);
    EXPECT_EQ(host[0], 'T');
    EXPECT_EQ(host[9], 0);
}

}  // namespace
