// Kit services: bitmap lookup (compiled-in first, then the resource folder, else 0 x 0) and
// scale variants, timers on a fake clock, and the file selector with an injected back end and
// with the dialog-program back end running a stand-in program.
#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CFontDesc.h"
#include "platform/vstgui/CNewFileSelector.h"
#include "platform/vstgui/CVSTGUITimer.h"
#include "tests/platform/vstgui/KitFixture.h"
#include "tests/support/TempDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

using namespace kit_test;

namespace {

using Log = std::vector<std::string>;

// Writes a solid PNG of one colour.
void writePng(const std::string& path, int w, int h, const CColor& c) {
    // Fills a w x h ARGB32 surface with the colour and writes it to path as a PNG.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, c.normRed(), c.normGreen(), c.normBlue(), c.normAlpha());
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
}

// Returns the top-left pixel of the bitmap's surface at the given scale, or transparent black when
// there is no surface, such as for an unloaded image.
CColor firstPixel(CBitmap* bitmap, double scale = 1) {
    cairo_surface_t* s = bitmap->getSurface(scale);
    if (!s)
        return CColor(0, 0, 0, 0);
    cairo_surface_flush(s);
    const unsigned char* p = cairo_image_surface_get_data(s);
    // Cairo stores ARGB32 as native-endian 32-bit words, so on a little-endian machine the bytes
    // run blue, green, red, alpha.
    return CColor(p[2], p[1], p[0], p[3]);  // opaque test images: no un-premultiplying needed
}

// The resource folder is a class-wide CBitmap setting. Each test points it at a fresh temporary
// directory and resets it afterwards.
class ResourceFolder : public ::testing::Test {
protected:
    skinthunder::test::TempDir dir;
    void SetUp() override { CBitmap::setResourceFolder(dir.path()); }
    void TearDown() override { CBitmap::setResourceFolder(""); }
};

}  // namespace

using BitmapLookupTest = ResourceFolder;

// The compiled-in image comes first, so probe.png gives 2 x 2 red despite a 5 x 5 blue file. The
// folder comes next. A missing, undecodable, folder-escaping or empty name gives a 0 x 0 unloaded
// bitmap with no surface.
TEST_F(BitmapLookupTest, CompiledInImageWinsOverTheFolderWhichWinsOverNothing) {
    writePng(dir.file("probe.png"), 5, 5, kBlueCColor);  // shadowed by the compiled-in one
    writePng(dir.file("fileonly.png"), 3, 4, kGreenCColor);
    {
        std::ofstream broken(dir.file("broken.png"));
        broken << "not a png";
    }
    struct Case {
        const char* name;
        CPoint size;
        CColor first;
    };
    const Case cases[] = {
        {"probe.png", {2, 2}, kRedCColor},       // compiled in: 2 x 2 red
        {"fileonly.png", {3, 4}, kGreenCColor},  // from the folder
        {"missing.png", {0, 0}, CColor(0, 0, 0, 0)},
        {"broken.png", {0, 0}, CColor(0, 0, 0, 0)},
        {"../probe.png", {0, 0}, CColor(0, 0, 0, 0)},  // no way out of the folder
        {"", {0, 0}, CColor(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SharedPointer<CBitmap> bitmap(new CBitmap(c.name), true);
        EXPECT_EQ(bitmap->getSize(), c.size) << c.name;
        EXPECT_EQ(bitmap->isLoaded(), c.size.x > 0) << c.name;
        EXPECT_EQ(firstPixel(bitmap.get()), c.first) << c.name;
    }
    // Once the folder setting is reset, an image that only exists in the folder is no longer
    // found.
    CBitmap::setResourceFolder("");
    SharedPointer<CBitmap> gone(new CBitmap("fileonly.png"), true);
    EXPECT_EQ(gone->getSize(), CPoint(0, 0));
}

// resourcePixelSize follows the same order but only reads the size from the header. On failure it
// returns false and leaves w and h as they were, here -1. probe_x2.png is found at 4 x 4 without
// any file being written.
TEST_F(BitmapLookupTest, PixelSizeIsReadFromTheHeaderInTheSameLookupOrder) {
    writePng(dir.file("probe.png"), 5, 5, kBlueCColor);  // shadowed by the compiled-in 2 x 2
    writePng(dir.file("wide.png"), 7, 3, kGreenCColor);
    {
        std::ofstream broken(dir.file("broken.png"));
        broken << "not a png at all, but long enough";
    }
    struct Case {
        const char* name;
        bool found;
        int width, height;
    };
    const Case cases[] = {
        {"probe.png", true, 2, 2}, {"probe_x2.png", true, 4, 4}, {"wide.png", true, 7, 3},
        {"missing.png", false, -1, -1}, {"broken.png", false, -1, -1}, {"../wide.png", false, -1, -1},
    };
    for (const Case& c : cases) {
        int w = -1, h = -1;
        EXPECT_EQ(CBitmap::resourcePixelSize(c.name, w, h), c.found) << c.name;
        EXPECT_EQ(w, c.width) << c.name;
        EXPECT_EQ(h, c.height) << c.name;
    }
}

// addScaledImage refuses a variant it cannot find. getSurface then picks the smallest scale at or
// above the one asked for, else the largest: 1.5 gives 2, 3 gives 2 and 0.75 gives 1. getSize
// keeps the base image's size.
TEST_F(BitmapLookupTest, ScaleVariantIsChosenByTheFramesScale) {
    SharedPointer<CBitmap> bitmap(new CBitmap("probe.png"), true);
    ASSERT_TRUE(bitmap->addScaledImage("probe_x2.png", 2.0));
    EXPECT_FALSE(bitmap->addScaledImage("missing_x1.5.png", 1.5));
    EXPECT_EQ(bitmap->getSize(), CPoint(2, 2));  // the base image's size
    double chosen = 0;
    const std::pair<double, double> cases[] = {{1.0, 1.0}, {1.5, 2.0}, {2.0, 2.0}, {3.0, 2.0}, {0.75, 1.0}};
    for (const auto& c : cases) {
        bitmap->getSurface(c.first, &chosen);
        EXPECT_EQ(chosen, c.second) << c.first;
    }
    // The compiled-in 2x variant is green, which tells it apart from the red base.
    EXPECT_EQ(firstPixel(bitmap.get(), 2.0), kGreenCColor);
}

// Adding a variant only checks its header, and a variant is decoded the first time it is chosen.
// 1.25 picks 1.5x, the smallest scale at or above it. At 3.0 the truncated 3x fails to decode, so
// the 2x image is used, and the failure is not counted among the decoded images.
TEST_F(BitmapLookupTest, AVariantIsDecodedWhenFirstPickedAndABrokenOneGivesWayToTheNextBest) {
    writePng(dir.file("pic.png"), 4, 3, kRedCColor);
    writePng(dir.file("pic_x1.5.png"), 6, 5, kGreenCColor);
    writePng(dir.file("pic_x2.png"), 8, 6, kBlueCColor);
    // A file whose header says PNG of 12 x 9 and whose picture is cut off.
    const std::string whole = [&] {
        writePng(dir.file("full_x3.png"), 12, 9, kWhiteCColor);
        std::ifstream in(dir.file("full_x3.png"), std::ios::binary);
        // Reads the whole PNG file into a string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // Keeping only the first 40 bytes preserves the signature and size header but cuts off the
    // image data.
    std::ofstream(dir.file("pic_x3.png"), std::ios::binary) << whole.substr(0, 40);

    SharedPointer<CBitmap> bitmap(new CBitmap("pic.png"), true);
    ASSERT_TRUE(bitmap->addScaledImage("pic_x1.5.png", 1.5));
    ASSERT_TRUE(bitmap->addScaledImage("pic_x2.png", 2.0));
    ASSERT_TRUE(bitmap->addScaledImage("pic_x3.png", 3.0)) << "its header is fine";
    EXPECT_EQ(bitmap->decodedImageCount(), 1) << "only the base image so far";
    EXPECT_EQ(firstPixel(bitmap.get(), 1.0), kRedCColor);
    EXPECT_EQ(bitmap->decodedImageCount(), 1);
    EXPECT_EQ(firstPixel(bitmap.get(), 1.25), kGreenCColor);
    EXPECT_EQ(bitmap->decodedImageCount(), 2) << "the 1.5x image, now that it is needed";
    double chosen = 0;
    EXPECT_NE(bitmap->getSurface(3.0, &chosen), nullptr);
    EXPECT_EQ(chosen, 2.0) << "the cut-off 3x image is dropped for the finest that decodes";
    EXPECT_EQ(firstPixel(bitmap.get(), 3.0), kBlueCColor);
    EXPECT_EQ(bitmap->decodedImageCount(), 3);
    EXPECT_EQ(bitmap->getSize(), CPoint(4, 3));
}

// The second round repeats every measurement, to check that a descriptor measured before still
// gets its own width. Doubling the size roughly doubles the width, within half a pixel.
TEST(TextWidthTest, EachFaceSizeAndStyleMeasuresItsOwnWidthAlsoWhenMeasuredAgain) {
    SharedPointer<CFontDesc> small(new CFontDesc("Arial", 12), true);
    SharedPointer<CFontDesc> large(new CFontDesc("Arial", 24), true);
    SharedPointer<CFontDesc> bold(new CFontDesc("Arial", 12, kBoldFace), true);
    SharedPointer<CFontDesc> other(new CFontDesc("Courier", 12), true);
    const std::string text = "Wide and thin lines";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const CCoord width = small->getStringWidth(text);
        EXPECT_GT(width, 50);
        EXPECT_NEAR(large->getStringWidth(text), 2 * width, 0.5);
        EXPECT_GT(bold->getStringWidth(text), width + 1);
        EXPECT_GT(std::abs(other->getStringWidth(text) - width), 1);
        EXPECT_LT(small->getStringWidth("Wide"), width);
    }
}

class TimerTest : public KitFixture {};

namespace {

// Records each message string it is notified with.
struct TimerListener : CBaseObject {
    Log log;
    CMessageResult notify(CBaseObject*, const char* message) override {
        log.push_back(message);
        return kMessageNotified;
    }
};

}  // namespace

// A timer built with false does nothing until start(). At 100 ms, 250 ms gives two ticks. After
// setFireTime(300), the next tick comes 300 ms later, not at 299, and stop() ends ticking.
TEST_F(TimerTest, TicksAsTimerFiredOnTheFakeClock) {
    SharedPointer<TimerListener> listener(new TimerListener, true);
    SharedPointer<CVSTGUITimer> timer(new CVSTGUITimer(listener.get(), 100, false), true);
    runLoop.advance(1000);
    EXPECT_TRUE(listener->log.empty());  // not started
    timer->start();
    runLoop.advance(250);
    EXPECT_EQ(listener->log, (Log{"timer fired", "timer fired"}));
    timer->setFireTime(300);
    runLoop.advance(299);
    EXPECT_EQ(listener->log.size(), 2u);
    runLoop.advance(1);
    EXPECT_EQ(listener->log.size(), 3u);
    timer->stop();
    runLoop.advance(10'000);
    EXPECT_EQ(listener->log.size(), 3u);
}

// Both timers built from a callable are already running. Within 500 ms each fires once: one stops
// itself, and the other drops its creator's reference inside its own tick. After that no timer is
// registered, and the stopped timer's reference is released at the end.
TEST_F(TimerTest, StoppedOrReleasedFromItsOwnTick) {
    int ticks = 0;
    auto* selfStopping = new CVSTGUITimer(
        [&](CVSTGUITimer* t) {
            ++ticks;
            t->stop();
        },
        50);
    auto* selfReleasing = new CVSTGUITimer(
        [&](CVSTGUITimer* t) {
            ++ticks;
            t->forget();  // the creator's reference: the timer goes after this tick
        },
        50);
    EXPECT_TRUE(selfReleasing->isRunning());
    runLoop.advance(500);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(runLoop.timerCount(), 0u);
    selfStopping->forget();
}

// A started timer with no current loop stays idle while an unrelated loop advances. Once the loop
// is made current, 200 ms gives two ticks.
TEST(TimerWithoutRunLoopTest, StartsWhenARunLoopIsSet) {
    int ticks = 0;
    SharedPointer<CVSTGUITimer> timer(new CVSTGUITimer([&](CVSTGUITimer*) { ++ticks; }, 100), true);
    ManualRunLoop loop;
    loop.advance(1000);
    EXPECT_EQ(ticks, 0);
    RunLoop::setCurrent(&loop);
    loop.advance(200);
    // The current loop is cleared before the stack-held loop is destroyed, so the shared setting
    // never refers to it afterwards.
    RunLoop::setCurrent(nullptr);
    EXPECT_EQ(ticks, 2);
}

namespace {

// Answers a dialog when the test says so.
struct FakeBackend : IFileSelectorBackend {
    // These members are static so the test can reach what the factory-made instance saw: the last
    // request, the callback that completes the dialog, and the cancel count.
    static inline Request lastRequest;
    static inline Done pending;
    static inline int cancels = 0;
    bool start(const Request& r, Done done) override {
        lastRequest = r;
        pending = std::move(done);
        return true;
    }
    // cancel drops the pending callback, so invoking it later is impossible.
    void cancel() override {
        ++cancels;
        pending = nullptr;
    }
};

// Logs the message followed by each selected path, when the sender is a CNewFileSelector.
struct SelectorDelegate : CBaseObject {
    Log log;
    CMessageResult notify(CBaseObject* sender, const char* message) override {
        auto* selector = dynamic_cast<CNewFileSelector*>(sender);
        std::string line = message;
        for (uint32_t i = 0; selector && i < selector->getNumSelectedFiles(); ++i)
            line += std::string(" ") + selector->getSelectedFile(i);
        log.push_back(line);
        return kMessageNotified;
    }
};

class FileSelectorTest : public KitFixture {
protected:
    // Every selector created during a test gets a FakeBackend. TearDown removes the factory and
    // drops any callback still pending.
    void SetUp() override {
        KitFixture::SetUp();
        CNewFileSelector::setBackendFactory([] { return std::make_unique<FakeBackend>(); });
    }
    void TearDown() override {
        CNewFileSelector::setBackendFactory(nullptr);
        FakeBackend::pending = nullptr;
        KitFixture::TearDown();
    }
};

}  // namespace

// run returns at once, and the delegate hears nothing until the test completes the dialog through
// pending. A completion with no paths still sends the end message, just with no files.
TEST_F(FileSelectorTest, ResultArrivesLaterByTheEndMessage) {
    SharedPointer<SelectorDelegate> delegate(new SelectorDelegate, true);
    CNewFileSelector* selector = CNewFileSelector::create(frame, CNewFileSelector::kSelectDirectory);
    ASSERT_NE(selector, nullptr);
    selector->setTitle("Select SAMPLES Folder to ADD");
    ASSERT_TRUE(selector->run(delegate.get()));
    selector->forget();  // the creator lets go: the running selector keeps itself
    EXPECT_EQ(FakeBackend::lastRequest.title, "Select SAMPLES Folder to ADD");
    EXPECT_EQ(FakeBackend::lastRequest.style, IFileSelectorBackend::Style::kSelectDirectory);
    EXPECT_TRUE(delegate->log.empty());
    FakeBackend::pending({"/home/me/Samples"});
    EXPECT_EQ(delegate->log, Log{"CNewFileSelector Select End Message /home/me/Samples"});

    CNewFileSelector* cancelled = CNewFileSelector::create(frame, CNewFileSelector::kSelectFile);
    cancelled->run(delegate.get());
    cancelled->forget();
    FakeBackend::pending({});
    EXPECT_EQ(delegate->log.back(), "CNewFileSelector Select End Message");
}

// The frame is closed before the dialog answers, so the late result reaches no delegate.
TEST_F(FileSelectorTest, ResultForAClosedFrameIsDropped) {
    SharedPointer<SelectorDelegate> delegate(new SelectorDelegate, true);
    CNewFileSelector* selector = CNewFileSelector::create(frame, CNewFileSelector::kSelectFile);
    selector->run(delegate.get());
    selector->forget();
    frame->close();
    frame = nullptr;
    FakeBackend::pending({"/tmp/x.wav"});
    EXPECT_TRUE(delegate->log.empty());
}

// The argument form depends on the program path: one program takes "--option=value", the other
// separate words. The title goes through as a single argument, unchanged. The directory gains a
// trailing slash, each extension adds a filter followed by an "All files" one, and the save style
// adds --save and appends the default name to the directory.
TEST(DialogProgramBackendTest, ArgumentsForEachStyleAndProgram) {
    IFileSelectorBackend::Request r;
    r.style = IFileSelectorBackend::Style::kSelectFile;
    r.title = "Load \"Sample\" $HOME; rm -rf";
    r.initialDirectory = "/data/my samples";
    r.extensions = {{"WAVE", "wav"}};
    const std::vector<std::string> zenity = DialogProgramBackend::buildArguments("/usr/bin/zenity", r);
    const std::vector<std::string> expectedZenity = {"/usr/bin/zenity",
                                                     "--file-selection",
                                                     "--title=Load \"Sample\" $HOME; rm -rf",
                                                     "--filename=/data/my samples/",
                                                     "--file-filter=WAVE | *.wav",
                                                     "--file-filter=All files | *"};
    EXPECT_EQ(zenity, expectedZenity);
    r.style = IFileSelectorBackend::Style::kSelectDirectory;
    const std::vector<std::string> kdialog = DialogProgramBackend::buildArguments("/usr/bin/kdialog", r);
    const std::vector<std::string> expectedKdialog = {"/usr/bin/kdialog", "--title", "Load \"Sample\" $HOME; rm -rf",
                                                      "--getexistingdirectory", "/data/my samples/"};
    EXPECT_EQ(kdialog, expectedKdialog);
    r.style = IFileSelectorBackend::Style::kSelectSaveFile;
    r.defaultSaveName = "Kit.vstpreset";
    const std::vector<std::string> save = DialogProgramBackend::buildArguments("/usr/bin/zenity", r);
    EXPECT_NE(std::find(save.begin(), save.end(), "--save"), save.end());
    EXPECT_NE(std::find(save.begin(), save.end(), "--filename=/data/my samples/Kit.vstpreset"), save.end());
}

// The script's shift drops its first argument and prints each remaining one on its own line, which
// the backend reads back as chosen paths. The request sets only a title, so the title comes back
// with its semicolon and backticks intact.
TEST_F(TimerTest, DialogProgramRunsWithoutAShellAndIsReadThroughTheRunLoop) {
    // A stand-in dialog program: prints its arguments, one a line, as the chosen "paths".
    skinthunder::test::TempDir dir;
    const std::string program = dir.file("zenity");
    {
        std::ofstream script(program);
        script << "#!/bin/sh\nshift\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done\n";
    }
    ::chmod(program.c_str(), 0755);
    DialogProgramBackend backend(program);
    IFileSelectorBackend::Request r;
    r.title = "a b; echo INJECTED `id`";
    std::vector<std::string> got;
    bool done = false;
    ASSERT_TRUE(backend.start(r, [&](std::vector<std::string> paths) {
        got = std::move(paths);
        done = true;
    }));
    // Real time passes as a host's loop would let it: the exit is looked for every 10 ms.
    for (int i = 0; i < 500 && !done; ++i) {
        if (runLoop.pollFds(10) == 0)
            ::usleep(10'000);
        runLoop.advance(10);
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(got, (std::vector<std::string>{"--title=a b; echo INJECTED `id`"}));
    // Once the result has arrived, the backend no longer watches any descriptor.
    EXPECT_EQ(runLoop.fdCount(), 0u);
    // A program that does not exist makes start return false.
    EXPECT_FALSE(DialogProgramBackend(dir.file("missing")).start(r, [](std::vector<std::string>) {}));
}
