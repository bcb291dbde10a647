// Drops from other programs: our own XDND source drags onto a frame's window in a real parent.

#include "platform/vstgui/x11/X11Frame.h"
#include "tests/platform/vstgui/x11/X11Harness.h"
#include "tests/platform/vstgui/x11/XdndSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace VSTGUI {
// Found by argument lookup for the comparisons of item lists below.
bool operator==(const DataPackage::Item& a, const DataPackage::Item& b) {
    // Two items match when both their type and their data match, so comparing item lists checks
    // order as well as content.
    return a.type == b.type && a.data == b.data;
}
}  // namespace VSTGUI

namespace {

using namespace VSTGUI;
using skinthunder::test::FrameEvent;
using skinthunder::test::RecordingCallback;
using skinthunder::test::X11Harness;
using skinthunder::test::XdndSource;
using Item = DataPackage::Item;

// The frame fills the parent, which sits at the screen's top left: root and window
// coordinates are the same.
struct Fixture {
    // The harness parent is 200 by 150 and the frame is created at that same size, so it covers
    // the parent exactly.
    X11Harness harness{200, 150};
    RecordingCallback callback;
    std::unique_ptr<X11::X11Frame> frame;
    // While the source blocks waiting for a status or XdndFinished, it pumps the harness, so the
    // frame can handle the XDND messages meanwhile; `harness` is declared first, so it exists
    // before this lambda can run.
    XdndSource source{[this](double ms) { harness.pump(ms); }};

    Fixture() {
        frame = X11::X11Frame::create(&callback, CPoint(200, 150), harness.parent());
        EXPECT_TRUE(frame);
        // Handling the frame's startup events and then clearing the record leaves only events
        // caused by the test.
        harness.pump();
        callback.clear();
    }

    std::vector<FrameEvent::Kind> kinds() const {
        std::vector<FrameEvent::Kind> result;
        for (const FrameEvent& e : callback.events) {
            // Keeps every kind ordered at or after DragEnter, relying on the drag kinds coming
            // after all the others in FrameEvent::Kind.
            if (e.kind >= FrameEvent::DragEnter)
                result.push_back(e.kind);
        }
        return result;
    }
};

Item path(const char* p) {
    return {DataPackage::Type::FilePath, p};
}

Item text(const char* t) {
    return {DataPackage::Type::Text, t};
}

// Decoding traced: "%20" becomes a space and "%23" becomes '#', the http entry is dropped, and the
// host "localhost" is read as this machine, giving "/k/snare.aif".
TEST(XdndTest, LocalFileUrisArriveAsDecodedPathsAndTheSourceLearnsTheDropWorked) {
    Fixture f;
    ASSERT_TRUE(f.frame);
    f.source.offer(
        {{"text/uri-list",
          "file:///tmp/My%20Kit/kick%2301.wav\r\nhttp://example.com/x.wav\r\nfile://localhost/k/snare.aif\r\n"}});
    f.source.enter(f.frame->window());
    EXPECT_TRUE(f.kinds().empty()) << "the kit hears of the drag with its first position";

    // The first position is what delivers DragEnter, with the items and this point; since root and
    // window coordinates coincide, (50, 40) arrives unchanged.
    ASSERT_TRUE(f.source.position(f.frame->window(), 50, 40));
    EXPECT_TRUE(f.source.lastStatus.accept);
    EXPECT_EQ(f.source.lastStatus.action, "XdndActionCopy");
    ASSERT_TRUE(f.source.position(f.frame->window(), 60, 45));
    ASSERT_TRUE(f.source.drop(f.frame->window()));
    EXPECT_TRUE(f.source.lastFinished.accepted);
    EXPECT_EQ(f.source.lastFinished.action, "XdndActionCopy");
    // Two positions and a drop are sent, yet the selection is asked for its data only once.
    EXPECT_EQ(f.source.dataRequests, 1) << "the data is fetched once per drag";

    // The second position arrives as DragMove, and the drop ends the drag with Drop and no
    // DragLeave.
    ASSERT_EQ(f.kinds(),
              (std::vector<FrameEvent::Kind>{FrameEvent::DragEnter, FrameEvent::DragMove, FrameEvent::Drop}));
    const std::vector<Item> expected{path("/tmp/My Kit/kick#01.wav"), path("/k/snare.aif")};
    // Indexes 0 and 2 of the raw event list match the filtered kinds only because nothing else was
    // recorded after the fixture cleared the callback.
    EXPECT_EQ(f.callback.events[0].items, expected);
    EXPECT_EQ(f.callback.events[0].where, CPoint(50, 40));
    EXPECT_EQ(f.callback.events[2].items, expected);
    EXPECT_EQ(f.callback.events[2].where, CPoint(60, 45));
}

TEST(XdndTest, TheBestOfferedTypeIsTaken) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> offered;
        Item expected;
    };
    // The uri-list wins although it is offered second, "TEXT" is passed over for "text/plain", and
    // in the last case the usable type is fourth, beyond the three that XdndEnter itself can
    // carry, so it can be found only through the XdndTypeList property.
    const Case cases[] = {
        {"UTF-8 text",
         {{"UTF8_STRING", "<preset filename=\"k\xC3\xA9.vstpreset\"/>"}},
         text("<preset filename=\"k\xC3\xA9.vstpreset\"/>")},
        {"plain text when nothing better", {{"TEXT", "ignored"}, {"text/plain", "plain"}}, text("plain")},
        {"files before text", {{"UTF8_STRING", "words"}, {"text/uri-list", "file:///a/b.wav"}}, path("/a/b.wav")},
        {"a type list of more than three",
         {{"TARGETS", ""}, {"TEXT", "x"}, {"STRING", "y"}, {"text/uri-list", "file:///fourth.wav"}},
         path("/fourth.wav")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh fixture, so windows, callbacks and source counters never carry
        // over between cases.
        Fixture f;
        ASSERT_TRUE(f.frame);
        f.source.offer(c.offered);
        f.source.enter(f.frame->window());
        ASSERT_TRUE(f.source.position(f.frame->window(), 10, 10));
        ASSERT_TRUE(f.source.drop(f.frame->window()));
        EXPECT_TRUE(f.source.lastFinished.accepted);
        const auto drops = f.callback.take(FrameEvent::Drop);
        ASSERT_EQ(drops.size(), 1u);
        EXPECT_EQ(drops[0].items, std::vector<Item>{c.expected});
    }
}

// Drags with nothing the kit can take are refused before the kit sees them.
TEST(XdndTest, DragsWithoutUsableItemsAreNeverOffered) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> offered;
    };
    // Each case is refused for its own reason: a web address, a host other than this machine, a
    // lone 0xE9 byte that is not valid UTF-8, a type that is never read, and text with no bytes.
    const Case cases[] = {
        {"only a web address", {{"text/uri-list", "http://example.com/kick.wav\r\n"}}},
        {"a file on another machine", {{"text/uri-list", "file://otherhost/kick.wav"}}},
        {"text that is not UTF-8", {{"UTF8_STRING", "caf\xE9"}}},
        {"no type we read", {{"image/png", "\x89PNG"}}},
        {"empty text", {{"UTF8_STRING", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        ASSERT_TRUE(f.frame);
        f.source.offer(c.offered);
        f.source.enter(f.frame->window());
        ASSERT_TRUE(f.source.position(f.frame->window(), 10, 10));
        EXPECT_FALSE(f.source.lastStatus.accept);
        // A refused position reports no action at all rather than a copy.
        EXPECT_EQ(f.source.lastStatus.action, "");
        // The drop is still answered with XdndFinished, so `drop` returns true, but the finish
        // reports that the drop was not accepted.
        ASSERT_TRUE(f.source.drop(f.frame->window()));
        EXPECT_FALSE(f.source.lastFinished.accepted);
        EXPECT_TRUE(f.kinds().empty());
    }
}

TEST(XdndTest, TheKitsAnswerDecidesTheStatusAndTheEnd) {
    struct Case {
        const char* name;
        DragOperation answer;
        bool dropAccepted;  // what the kit's drop answers
        const char* action;
        bool finished;
        std::vector<FrameEvent::Kind> kinds;
    };
    // When the drag is refused, the drop reaches the kit as DragLeave instead of Drop; when only
    // the drop is refused, the status still offered a copy, yet the finish is not accepted.
    const Case cases[] = {
        {"copy", DragOperation::Copy, true, "XdndActionCopy", true, {FrameEvent::DragEnter, FrameEvent::Drop}},
        {"move", DragOperation::Move, true, "XdndActionMove", true, {FrameEvent::DragEnter, FrameEvent::Drop}},
        {"refused drag", DragOperation::None, true, "", false, {FrameEvent::DragEnter, FrameEvent::DragLeave}},
        {"refused drop",
         DragOperation::Copy,
         false,
         "XdndActionCopy",
         false,
         {FrameEvent::DragEnter, FrameEvent::Drop}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        ASSERT_TRUE(f.frame);
        f.callback.dragAnswer = c.answer;
        f.callback.dropAnswer = c.dropAccepted;
        f.source.offer({{"text/uri-list", "file:///a.wav"}});
        f.source.enter(f.frame->window());
        ASSERT_TRUE(f.source.position(f.frame->window(), 10, 10));
        // The status accepts exactly when the kit's drag answer is anything but None.
        EXPECT_EQ(f.source.lastStatus.accept, c.answer != DragOperation::None);
        EXPECT_EQ(f.source.lastStatus.action, c.action);
        ASSERT_TRUE(f.source.drop(f.frame->window()));
        EXPECT_EQ(f.source.lastFinished.accepted, c.finished);
        EXPECT_EQ(f.kinds(), c.kinds);
    }
}

TEST(XdndTest, LeavingAndASourceThatVanishesEndTheDragForTheKit) {
    Fixture f;
    ASSERT_TRUE(f.frame);
    f.source.offer({{"text/uri-list", "file:///a.wav"}});
    f.source.enter(f.frame->window());
    ASSERT_TRUE(f.source.position(f.frame->window(), 10, 10));
    // Leaving after a position ends the drag for the kit with DragLeave.
    f.source.leave(f.frame->window());
    EXPECT_EQ(f.kinds(), (std::vector<FrameEvent::Kind>{FrameEvent::DragEnter, FrameEvent::DragLeave}));

    // A source that dies mid-drag: the next drag's enter ends the stale one first.
    f.callback.clear();
    f.source.enter(f.frame->window());
    ASSERT_TRUE(f.source.position(f.frame->window(), 20, 20));
    // The window is destroyed without any leave being sent, and the pump lets the frame handle
    // whatever that causes before another drag begins.
    f.source.vanish();
    f.harness.pump();
    // The second source has a connection and window of its own; its enter closes the stale drag
    // with DragLeave before its own DragEnter.
    XdndSource next([&f](double ms) { f.harness.pump(ms); });
    next.offer({{"UTF8_STRING", "next"}});
    next.enter(f.frame->window());
    ASSERT_TRUE(next.position(f.frame->window(), 30, 30));
    ASSERT_TRUE(next.drop(f.frame->window()));
    EXPECT_EQ(f.kinds(), (std::vector<FrameEvent::Kind>{FrameEvent::DragEnter, FrameEvent::DragLeave,
                                                        FrameEvent::DragEnter, FrameEvent::Drop}));
    // The frame remains connected after its drag source vanished mid-drag.
    EXPECT_TRUE(f.frame->isConnected());
}

}  // namespace
