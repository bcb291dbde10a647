// The gestures of a person at the real Skinthunder.vst3's window, through the X server: what
// each sends from the controller to the processor, byte for byte, a file dragged from another
// program onto a strip, and the strip menu opened by a right click. The screenshots are kept
// in the build folder (screenshots/).

#include <gtest/gtest.h>

// Before Xlib, whose "Status" macro would rename the source's struct.
#include "tests/support/ScreenshotChecks.h"
#include "tests/platform/vstgui/x11/XdndSource.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "plugin/core/MessageProtocol.h"
#include "plugin/vst3/Vst3Messages.h"
#include "tests/plugin/PluginTestHost.h"
#include "tests/support/TempDir.h"
#include "tools/vst3host/EditorWindow.h"
#include "tools/vst3host/FUnknownHelpers.h"
#include "tools/vst3host/HostContext.h"
#include "tools/vst3host/Module.h"
#include "tools/vst3host/PluginInstance.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"

namespace skinthunder::test {
namespace {

using namespace vst3host;
using Bytes = std::vector<uint8_t>;

// One command from the controller to the processor: "int name value" or "binary name" and
// its payload.
struct Sent {
    std::string text;
    Bytes bytes;
    bool operator==(const Sent& other) const { return text == other.text && bytes == other.bytes; }
};
using Log = std::vector<Sent>;

void PrintTo(const Sent& sent, std::ostream* out) {
    *out << sent.text;
    if (sent.bytes.empty())
        return;
    *out << " (" << sent.bytes.size() << " bytes) [";
    const size_t shown = std::min<size_t>(sent.bytes.size(), 96);
    for (size_t i = 0; i < shown; ++i) {
        const uint8_t byte = sent.bytes[i];
        *out << (byte >= 32 && byte < 127 ? std::string(1, static_cast<char>(byte)) : "\\" + std::to_string(byte));
    }
    *out << (shown < sent.bytes.size() ? "...]" : "]");
}

void appendLe(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// int32 strip, int32 flag, the text, a zero byte: written out here, not by the protocol's
// encoder.
Sent stripText(const std::string& name, int32_t strip, int32_t flag, const std::string& text) {
    Bytes bytes;
    appendLe(bytes, static_cast<uint32_t>(strip));
    appendLe(bytes, static_cast<uint32_t>(flag));
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
    return {"binary " + name, bytes};
}
Sent intSent(const std::string& name, int64_t value) {
    return {"int " + name + " " + std::to_string(value), {}};
}

// Sits between the controller and the processor, records every command the controller sends
// and hands it on; the processor's answer goes back to the controller unchanged.
class CommandRecorder final : public Steinberg::Vst::IConnectionPoint {
public:
    Log log;
    Steinberg::Vst::IConnectionPoint* forward = nullptr;

    // The log without what the window sends after each display record of the processor (the
    // colour texts sent back and the waveform's requests for peaks: they follow the processor's
    // timer, not the gesture) and without the copies of the edits of parameters hosts cannot
    // automate (a click on a strip selects it; the host gets the edit, the processor its copy).
    Log gestures() const {
        static const std::string followers[] = {"binary changestripcolor", "binary changeleftcolor",
                                                "binary processpeak", "binary processpeak2", "binary paramedit"};
        Log out;
        for (const Sent& sent : log)
            if (std::find(std::begin(followers), std::end(followers), sent.text) == std::end(followers))
                out.push_back(sent);
        return out;
    }

    Steinberg::tresult PLUGIN_API notify(Steinberg::Vst::IMessage* message) override {
        static const char* const binaries[] = {
            command::kNeedUpdateDisplay,     command::kImportCustomWav,  command::kSelectFolder,
            command::kChangeStripName,       command::kChangeStripColor, command::kChangeLeftColor,
            command::kSetIsRandom,           command::kSamplePreview,    command::kLoadPreset,
            command::kSetPresetNameFromPath, command::kChangePresetName, command::kAssignNote,
            command::kUpdateNotes,           command::kProcessPeak,      command::kProcessPeak2,
            command::kParameterEdit};
        static const char* const ints[] = {command::kPlaySound,
                                           command::kStopSound,
                                           command::kPressMomentary,
                                           command::kWaitForMidi,
                                           command::kStopWaitForMidi,
                                           command::kGetMidiAssign,
                                           command::kRemoveSample,
                                           command::kRandomAll,
                                           command::kRandomSample,
                                           command::kPreviousSample,
                                           command::kNextSample,
                                           command::kUndoRandom,
                                           command::kRedoRandom,
                                           command::kAutoNameStrip,
                                           command::kResetNameStrip,
                                           command::kSaveCurrentPresetIndex,
                                           command::kGetCurrentPresetIndex,
                                           command::kGetChunk};
        Sent sent{std::string("unknown ") + (message && message->getMessageID() ? message->getMessageID() : ""), {}};
        if (isCarrier(message, carrier::kBinary)) {
            for (const char* name : binaries) {
                BinaryPayload payload;
                if (readBinary(message, name, payload)) {
                    sent = {std::string("binary ") + name, Bytes(payload.data, payload.data + payload.size)};
                    break;
                }
            }
        } else if (isCarrier(message, carrier::kInt)) {
            for (const char* name : ints) {
                int64_t value = 0;
                if (readInt(message, name, value)) {
                    sent = intSent(name, value);
                    break;
                }
            }
        }
        log.push_back(sent);
        return forward ? forward->notify(message) : Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API connect(Steinberg::Vst::IConnectionPoint*) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API disconnect(Steinberg::Vst::IConnectionPoint*) override {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
        return queryOneInterface<Steinberg::Vst::IConnectionPoint>(this, iid, obj);
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

// A 16-bit mono WAV file of 64 frames, written byte by byte.
void writeWav(const std::string& path) {
    const uint32_t frames = 64;
    Bytes bytes;
    const auto tag = [&](const char* t) { bytes.insert(bytes.end(), t, t + 4); };
    const auto u16 = [&](uint16_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    };
    tag("RIFF");
    appendLe(bytes, 36 + frames * 2);
    tag("WAVE");
    tag("fmt ");
    appendLe(bytes, 16);
    u16(1);  // PCM
    u16(1);  // mono
    appendLe(bytes, 44100);
    appendLe(bytes, 44100 * 2);
    u16(2);
    u16(16);
    tag("data");
    appendLe(bytes, frames * 2);
    for (uint32_t i = 0; i < frames; ++i)
        u16(static_cast<uint16_t>(i % 2 ? 8000 : -8000));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

class EditorGesturesTest : public ::testing::Test {
protected:
    ScopedDataHome home;
    TempDir files;
    HostContext context;
    std::unique_ptr<Module> module;
    std::unique_ptr<PluginInstance> instance;
    std::unique_ptr<EditorWindow> window;
    CommandRecorder recorder;
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> controllerPoint;
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> processorPoint;

    // The settings file the plug-in finds at its start; none by default.
    virtual std::string settings() const { return ""; }

    void SetUp() override {
        if (!settings().empty()) {
            std::filesystem::create_directories(home.settingsFolder());
            std::ofstream(home.settingsFolder() + "/Skinthunder.conf") << settings();
        }
        std::string error;
        module = Module::load(SKINTHUNDER_PLUGIN_BUNDLE, error, context.unknown());
        ASSERT_TRUE(module) << error;
        const ClassInfo* audio = module->findClass(kVstAudioEffectClass);
        ASSERT_NE(audio, nullptr);
        instance = PluginInstance::create(*module, context, audio->cid.data(), error);
        ASSERT_TRUE(instance) << error;
        // The controller now talks to the recorder, which hands everything on.
        controllerPoint = Steinberg::FUnknownPtr<Steinberg::Vst::IConnectionPoint>(instance->controller());
        processorPoint = Steinberg::FUnknownPtr<Steinberg::Vst::IConnectionPoint>(instance->component());
        ASSERT_TRUE(controllerPoint && processorPoint);
        controllerPoint->disconnect(processorPoint);
        controllerPoint->connect(&recorder);
        recorder.forward = processorPoint;
        ASSERT_TRUE(instance->prepare(ProcessConfig(), error)) << error;

        window = EditorWindow::open(instance->controller(), context.runLoop(), EditorWindow::Options(), error);
        ASSERT_TRUE(window) << error;
        ASSERT_TRUE(window->inputAvailable());
        window->pump(150);
        // The strip page shows strip 13, as in the window's other tests.
        instance->controller()->setParamNormalized(178, 12 / 15.0);
        window->pump(50);
        recorder.log.clear();
    }
    void TearDown() override {
        window.reset();
        if (controllerPoint) {
            controllerPoint->disconnect(&recorder);
            controllerPoint->connect(processorPoint);
        }
        controllerPoint = nullptr;
        processorPoint = nullptr;
        instance.reset();
        module.reset();
    }

    // Window points of the layout at zoom 1: strip s's mixer point (x, y) inside its strip.
    static std::pair<int, int> inStrip(int s, int x, int y) { return {32 + 54 * s + x, 220 + y}; }
    // A pop-up menu's entry: rows 18 high below a one-pixel frame, from where it popped up.
    static std::pair<int, int> menuEntry(std::pair<int, int> where, int index) {
        return {where.first + 30, where.second + 1 + 18 * index + 9};
    }
    bool click(std::pair<int, int> p, int button = 1) { return window->click(p.first, p.second, button); }

    // What the window shows once it has stopped changing (no audio runs here).
    Screenshot shot(const std::string& file) {
        Screenshot image;
        std::string error;
        EXPECT_TRUE(window->settledScreenshot(image, error)) << error;
        EXPECT_TRUE(image.writePng(screenshotPath(file), error)) << error;
        return image;
    }

    // A drag from another program dropped at a window point; false when the drop was refused
    // or not finished. `source` keeps the target's answers.
    bool dragAndDrop(XdndSource& source, std::pair<int, int> point, const std::string& action = "XdndActionCopy") {
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return false;
        const unsigned long target = dropWindow(display);
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(display, target, DefaultRootWindow(display), point.first, point.second, &rootX, &rootY,
                              &child);
        XCloseDisplay(display);
        if (!target)
            return false;
        source.enter(target);
        if (!source.position(target, rootX, rootY, action))
            return false;
        return source.drop(target) && source.lastFinished.accepted;
    }

    // The plug-in's own window inside the host's: the one that takes drops.
    unsigned long dropWindow(Display* display) const {
        const Atom aware = XInternAtom(display, "XdndAware", False);
        std::vector<Window> pending{window->window()};
        while (!pending.empty()) {
            const Window w = pending.back();
            pending.pop_back();
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display, w, aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after, &data) ==
                    Success &&
                data) {
                XFree(data);
                if (count > 0)
                    return w;
            }
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned int n = 0;
            if (XQueryTree(display, w, &root, &parent, &children, &n)) {
                pending.insert(pending.end(), children, children + n);
                if (children)
                    XFree(children);
            }
        }
        return 0;
    }
};

TEST_F(EditorGesturesTest, EachGestureSendsItsCommandsByteForByte) {
    const std::string presetName = std::string("a b c") + std::string(19, '\0');
    const auto menuAt = inStrip(3, 27, 20);
    struct Case {
        const char* gesture;
        std::function<void()> act;
        Log expected;
    };
    const Case cases[] = {
        {"pad of strip 5", [&] { click(inStrip(4, 26, 278)); }, {intSent("PlaySound", 4), intSent("StopSound", 4)}},
        {"RND of strip 10", [&] { click(inStrip(9, 26, 161)); }, {intSent("randomsample", 9)}},
        {"previous arrow of strip 12", [&] { click(inStrip(11, 8, 316)); }, {intSent("previoussample", 11)}},
        {"next arrow of strip 12", [&] { click(inStrip(11, 45, 316)); }, {intSent("nextsample", 11)}},
        {"RANDOM KIT",
         [&] {
             click({105, 172});
         },
         {intSent("randomall", 1)}},
        {"Undo",
         [&] {
             click({188, 169});
         },
         {intSent("undorandom", 1)}},
        {"Redo",
         [&] {
             click({220, 169});
         },
         {intSent("redorandom", 1)}},
        // Every strip starts in the random kit: the first click takes strip 14 out, the second
        // puts it back.
        {"random toggle of strip 14",
         [&] { click(inStrip(13, 27, 181)); },
         {{"binary setisrnd", {13, 0, 0, 0, 0, 0, 0, 0}}}},
        {"and again", [&] { click(inStrip(13, 27, 181)); }, {{"binary setisrnd", {13, 0, 0, 0, 1, 0, 0, 0}}}},
        {"strip 4 renamed",
         [&] {
             const auto name = inStrip(3, 27, 8);
             window->doubleClick(name.first, name.second);
             window->type("Kicks!");
             window->key("Return");
         },
         {stripText("changestripname", 3, 0, "Kicks")}},
        {"preset renamed",
         [&] {
             window->doubleClick(226, 49);
             window->type("a/b:c");
             window->key("Return");
         },
         {{"binary changepresetname", Bytes(presetName.begin(), presetName.end())}}},
        {"Remove Sample in strip 4's menu",
         [&] {
             click(menuAt, 3);
             click(menuEntry(menuAt, 6));
         },
         {intSent("removesample", 3)}},
        {"Random Sample in strip 4's menu, with the keyboard",
         [&] {
             click(menuAt, 3);
             for (int i = 0; i < 3; ++i)  // folder, load, random: the title and separators are skipped
                 window->key("Down");
             window->key("Return");
         },
         {intSent("randomsample", 3)}},
        {"Auto Name All Strips in the global menu",
         [&] {
             click({300, 120}, 3);
             click(menuEntry({300, 120}, 0));
         },
         {intSent("autonamestrip", 1)}},
        {"Set All Sample on GATE in the global menu",
         [&] {
             click({300, 120}, 3);
             click(menuEntry({300, 120}, 3));
         },
         {{"binary needUpdateDisplay", {1}}}},
        {"Assign MIDI Note in strip 4's menu, then a click",
         [&] {
             click(menuAt, 3);
             click(menuEntry(menuAt, 7));
             click({700, 300});
         },
         {intSent("wait4midi", 3), intSent("stopwait4midi", 0)}},
    };
    for (const Case& c : cases) {
        recorder.log.clear();
        c.act();
        window->pump(60);
        EXPECT_EQ(recorder.gestures(), c.expected) << c.gesture;
    }
}

// Solo through the host: a click soloes strip 3 alone (every solo off first, then its own);
// a second click turns it off. Each is one whole edit that the host records.
TEST_F(EditorGesturesTest, SoloClicksReachTheHostAsEdits) {
    using Kind = ComponentHandler::Edit::Kind;
    const auto performed = [this] {
        std::vector<std::string> out;
        for (const ComponentHandler::Edit& edit : instance->componentHandler().edits())
            if (edit.id >= 96 && edit.id < 112) {
                if (edit.kind == Kind::Perform)
                    out.push_back(std::to_string(edit.id) + "=" + std::to_string(static_cast<int>(edit.value)));
                else
                    out.push_back(edit.kind == Kind::Begin ? "begin" : "end");
            }
        return out;
    };
    std::vector<std::string> exclusive;
    for (int id = 96; id < 112; ++id)
        exclusive.insert(exclusive.end(), {"begin", std::to_string(id) + "=0", "end"});
    exclusive.insert(exclusive.end(), {"begin", "98=1", "end"});

    instance->componentHandler().clear();
    click(inStrip(2, 36, 336));
    EXPECT_EQ(performed(), exclusive);
    EXPECT_EQ(instance->controller()->getParamNormalized(98), 1.0);
    EXPECT_TRUE(recorder.gestures().empty()) << "solo is a parameter, never a command";

    // A second click on the only solo turns every solo off.
    instance->componentHandler().clear();
    click(inStrip(2, 36, 336));
    exclusive.back() = "end";
    exclusive[exclusive.size() - 2] = "98=0";
    EXPECT_EQ(performed(), exclusive);
}

// MIDI learn ends with the first note the processor hears: the window asks for the new table
// and ends the wait, and the processor plays strip 4 for that note from then on.
TEST_F(EditorGesturesTest, MidiLearnEndsWithTheFirstNoteThroughTheProcessor) {
    const auto where = inStrip(3, 27, 20);
    click(where, 3);
    click(menuEntry(where, 7));
    ASSERT_EQ(recorder.gestures(), (Log{intSent("wait4midi", 3)}));
    const Screenshot waiting = shot("editor-midi-learn-wait.png");

    recorder.log.clear();
    instance->inputEvents().addNoteOn(0, 61, 1.0f);
    instance->process(256);
    window->pump(100);
    EXPECT_EQ(recorder.gestures(), (Log{intSent("getmidiassign", 1), intSent("stopwait4midi", 0)}));
    const Screenshot after = shot("editor-midi-learn-done.png");
    // The wait box (160 x 40 at the menu's point) is gone.
    int changed = 0;
    for (int y = where.second + 5; y < where.second + 35; ++y)
        for (int x = where.first + 5; x < where.first + 155; ++x)
            changed += waiting.at(x, y) != after.at(x, y);
    EXPECT_GT(changed, 500);
}

// A right click on strip 7 opens its menu over the window, titled with the strip; Escape puts
// it away and sends nothing.
TEST_F(EditorGesturesTest, ARightClickOpensTheStripMenu) {
    const auto where = inStrip(6, 27, 20);
    // The right click selects the strip too; the window is compared with strip 7 selected.
    click(where);
    const Screenshot before = shot("editor-before-strip-menu.png");
    recorder.log.clear();
    click(where, 3);
    const Screenshot open = shot("editor-strip-menu.png");
    // The menu covers 15 rows (13 entries of 18 pixels and two separators) right and below the
    // point; left and above it the window is as it was.
    int inside = 0;
    for (int y = where.second + 2; y < where.second + 200; ++y)
        for (int x = where.first + 2; x < where.first + 100; ++x)
            inside += before.at(x, y) != open.at(x, y);
    EXPECT_GT(inside, 5000);
    for (int x = 0; x < where.first - 60; x += 3)
        EXPECT_EQ(before.at(x, where.second + 100), open.at(x, where.second + 100)) << x;

    recorder.log.clear();
    window->key("Escape");
    const Screenshot closed = shot("editor-strip-menu-closed.png");
    int left = 0;
    for (int y = where.second + 30; y < where.second + 200; ++y)
        for (int x = where.first + 2; x < where.first + 100; ++x)
            left += before.at(x, y) != closed.at(x, y);
    EXPECT_LT(left, 200) << "the menu is gone (the strip's highlight may stay)";
    EXPECT_TRUE(recorder.gestures().empty());
}

// A file manager drags a WAV file onto strip 3 asking for a move: the window answers copy
// (the file stays where it is), imports it into strip 3 with the folder flag of
// "SetFolderOnImport", and the processor holds the sample.
TEST_F(EditorGesturesTest, AFileDraggedFromAnotherProgramLandsOnItsStrip) {
    const std::string sample = files.file("rim shot.wav");
    writeWav(sample);
    instance->controller()->setParamNormalized(1178, 1.0);  // SetFolderOnImport

    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const unsigned long target = dropWindow(display);
    ASSERT_NE(target, 0u) << "the plug-in's window announces XdndAware";
    const auto point = inStrip(2, 27, 200);
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, target, DefaultRootWindow(display), point.first, point.second, &rootX, &rootY,
                          &child);
    XCloseDisplay(display);

    XdndSource source([this](double ms) { window->pump(ms); });
    source.offer({{"text/uri-list", "file://" + std::string(files.path()) + "/rim%20shot.wav\r\n"}});
    source.enter(target);
    ASSERT_TRUE(source.position(target, rootX, rootY, "XdndActionMove"));
    EXPECT_TRUE(source.lastStatus.accept);
    EXPECT_EQ(source.lastStatus.action, "XdndActionCopy") << "never a move: the source would delete the file";
    shot("editor-drag-over-strip-3.png");
    recorder.log.clear();
    ASSERT_TRUE(source.drop(target));
    EXPECT_TRUE(source.lastFinished.accepted);
    EXPECT_EQ(source.lastFinished.action, "XdndActionCopy");
    window->pump(100);
    EXPECT_EQ(recorder.gestures(), (Log{stripText("importcustomwav3", 2, 1, sample)}));
    EXPECT_TRUE(std::filesystem::exists(sample));

    // The processor took it: its state names the file.
    std::vector<char> state;
    ASSERT_TRUE(instance->getComponentState(state));
    EXPECT_NE(std::search(state.begin(), state.end(), sample.begin(), sample.end()), state.end());
    shot("editor-after-drop-on-strip-3.png");
}

// The file dialog a person answers: a stand-in "zenity" first on PATH that prints the path the
// test chose (and nothing when it chose none), as the dialog prints the path the person picked.
class StandInDialog {
public:
    StandInDialog() {
        const std::string program = bin.file("zenity");
        std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$SKINTHUNDER_TEST_DIALOG_ANSWER\"\n";
        ::chmod(program.c_str(), 0755);
        const char* path = std::getenv("PATH");
        previousPath = path ? path : "";
        ::setenv("PATH", (bin.path() + ":" + previousPath).c_str(), 1);
    }
    ~StandInDialog() {
        ::setenv("PATH", previousPath.c_str(), 1);
        ::unsetenv("SKINTHUNDER_TEST_DIALOG_ANSWER");
    }
    void answer(const std::string& path) { ::setenv("SKINTHUNDER_TEST_DIALOG_ANSWER", path.c_str(), 1); }

private:
    TempDir bin;
    std::string previousPath;
};

Bytes fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The preset file of a state, byte by byte: "VST3", version 1, the class id, the list offset
// N + 80, the state, the controller block (3 and 24 zeros), the chunk list.
Bytes presetFileOf(const Bytes& state) {
    const uint64_t n = state.size();
    Bytes out = {'V', 'S', 'T', '3', 1, 0, 0, 0};
    const std::string id = "565354736B6E74536B696E7468756E64";
    out.insert(out.end(), id.begin(), id.end());
    const auto le64 = [&](uint64_t v) {
        for (int i = 0; i < 8; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    le64(n + 80);
    out.insert(out.end(), state.begin(), state.end());
    le64(3);
    out.insert(out.end(), 24, 0);
    for (const char* tag : {"List"})
        out.insert(out.end(), tag, tag + 4);
    out.insert(out.end(), {2, 0, 0, 0});
    out.insert(out.end(), {'C', 'o', 'm', 'p'});
    le64(48);
    le64(n);
    out.insert(out.end(), {'C', 'o', 'n', 't'});
    le64(48 + n);
    le64(32);
    return out;
}

// Save As through the dialog writes the processor's state as a preset file byte for byte; a
// strip renamed afterwards comes back when the file is loaded through the load button, and
// the preset is named after the file.
TEST_F(EditorGesturesTest, APresetSavedAndLoadedThroughTheWindowRoundTrips) {
    StandInDialog dialog;
    const std::string chosen = files.file("Dusty Kit");  // the extension is added
    const std::string saved = chosen + ".vstpreset";
    std::vector<char> before;
    ASSERT_TRUE(instance->getComponentState(before));

    dialog.answer(chosen);
    window->click(440, 49);  // the preset bar's save button
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(saved) && std::chrono::steady_clock::now() < deadline)
        window->pump(20);
    window->pump(50);
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_TRUE(fileBytes(saved) == presetFileOf(Bytes(before.begin(), before.end())))
        << "the processor's state as a preset file, byte for byte";

    // Strip 1 renamed: the processor's state moves away from the file's.
    window->doubleClick(inStrip(0, 27, 8).first, inStrip(0, 27, 8).second);
    window->type("Snare");
    window->key("Return");
    window->pump(60);
    std::vector<char> renamed;
    ASSERT_TRUE(instance->getComponentState(renamed));
    plugintest::StateView original, changed, loaded;
    ASSERT_TRUE(plugintest::parseState(Bytes(before.begin(), before.end()), original));
    ASSERT_TRUE(plugintest::parseState(Bytes(renamed.begin(), renamed.end()), changed));
    EXPECT_EQ(plugintest::stateChanges(original, changed), (std::vector<std::string>{"name 0"}));

    recorder.log.clear();
    dialog.answer(saved);
    window->click(413, 49);  // the load button
    const auto loadDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (recorder.gestures().empty() && std::chrono::steady_clock::now() < loadDeadline)
        window->pump(20);
    window->pump(100);
    EXPECT_EQ(recorder.gestures(),
              (Log{{"binary LoadVST3Preset", Bytes(before.begin(), before.end())},
                   {"binary setpresetnamefrompath", Bytes(saved.c_str(), saved.c_str() + saved.size() + 1)},
                   // The preset's note table is asked for once the processor holds it.
                   intSent("getmidiassign", 1)}));
    std::vector<char> after;
    ASSERT_TRUE(instance->getComponentState(after));
    ASSERT_TRUE(plugintest::parseState(Bytes(after.begin(), after.end()), loaded));
    EXPECT_EQ(plugintest::stateChanges(original, loaded), (std::vector<std::string>{"preset name"}));
    EXPECT_EQ(loaded.presetName, "Dusty Kit");
    shot("editor-preset-loaded.png");
}

// A folder and an XML text naming a file, dragged from other programs onto strips.
TEST_F(EditorGesturesTest, FoldersAndXmlTextsDraggedOntoStrips) {
    const std::string sample = files.file("clap.wav");
    writeWav(sample);
    const std::string folder = files.file("Claps");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> offered;
        int strip;
        Log expected;
    };
    const Case cases[] = {
        {"a folder", {{"text/uri-list", "file://" + folder + "\r\n"}}, 9, {stripText("selectfolder", 9, 1, folder)}},
        {"an XML text",
         {{"text/plain", "<?xml version=\"1.0\"?><item><filename>" + sample + "</filename></item>"}},
         15,
         {stripText("importcustomwav3", 15, 0, sample)}},
        {"an XML text with a relative path",
         {{"text/plain", "<?xml version=\"1.0\"?><item><filename>clap.wav</filename></item>"}},
         15,
         {}},
    };
    for (const Case& c : cases) {
        XdndSource source([this](double ms) { window->pump(ms); });
        source.offer(c.offered);
        recorder.log.clear();
        EXPECT_TRUE(dragAndDrop(source, inStrip(c.strip, 27, 200))) << c.what;
        EXPECT_EQ(source.lastFinished.action, "XdndActionCopy") << c.what;
        window->pump(60);
        EXPECT_EQ(recorder.gestures(), c.expected) << c.what;
    }
}

// The load button of strip 3 and then the folder button of the strip page, answered in the
// file dialog: the processor loads a sample, refuses a file that is none (the window says so), and
// a file over 8 MB never reaches it.
TEST_F(EditorGesturesTest, SamplesAndFoldersChosenInTheFileDialog) {
    StandInDialog dialog;
    const std::string sample = files.file("tom.wav");
    writeWav(sample);
    const std::string notASample = files.file("notes.wav");
    std::ofstream(notASample) << "these are no samples";
    const std::string tooLarge = files.file("long.wav");
    std::ofstream(tooLarge).close();
    std::filesystem::resize_file(tooLarge, 8388609);
    const std::string folder = files.file("Toms");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const auto loadButton = inStrip(2, 27, 313);
    const auto messageCentre = std::pair{466, 288};  // the message box (356, 238)-(576, 338)

    struct Case {
        std::string answer;
        Log expected;
        bool message;
        const char* screenshot;
    };
    const Case cases[] = {
        {sample, {stripText("importcustomwav3", 2, 0, sample)}, false, nullptr},
        {notASample, {stripText("importcustomwav3", 2, 0, notASample)}, true, "editor-sample-refused.png"},
        {tooLarge, {}, true, "editor-sample-too-large.png"},
        {"", {}, false, nullptr},  // cancelled
    };
    for (const Case& c : cases) {
        const Screenshot before = shot("editor-before-dialog.png");
        dialog.answer(c.answer);
        recorder.log.clear();
        click(loadButton);
        // The dialog program runs on its own; the window hears of its answer through the run loop.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (recorder.gestures().empty() && std::chrono::steady_clock::now() < deadline && !c.expected.empty())
            window->pump(20);
        window->pump(c.expected.empty() ? 300 : 60);
        EXPECT_EQ(recorder.gestures(), c.expected) << c.answer;
        if (c.screenshot) {
            const Screenshot shown = shot(c.screenshot);
            EXPECT_NE(before.at(messageCentre.first, messageCentre.second),
                      shown.at(messageCentre.first, messageCentre.second))
                << c.answer << ": the message shows";
            click({700, 100});  // a click anywhere puts it away
        }
    }

    dialog.answer(folder);
    click({820, 21});  // STRIP INFO
    recorder.log.clear();
    click({767, 95});  // its folder button, for strip 3, which the clicks above selected
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (recorder.gestures().empty() && std::chrono::steady_clock::now() < deadline)
        window->pump(20);
    EXPECT_EQ(recorder.gestures(), (Log{stripText("selectfolder", 2, 0, folder)}));
}

// The window at twice its size: a person double-clicks a strip's name and the preset's name
// where they see them, and the edits open over them.
class EditorGesturesAtZoomTwoTest : public EditorGesturesTest {
protected:
    std::string settings() const override { return "[PluginUI]\nresize=2.000000\n"; }
};

TEST_F(EditorGesturesAtZoomTwoTest, RenamesOpenOverTheirNames) {
    ASSERT_EQ(window->width(), 1864);
    const std::string presetName = std::string("Kit B") + std::string(19, '\0');
    struct Case {
        const char* what;
        int x, y;  // where the name is seen, in window pixels
        const char* typed;
        const char* screenshot;
        Log expected;
    };
    const Case cases[] = {
        // Strip 4's name label: (32 + 3 x 54, 220) and below in the window's base size.
        {"strip 4",
         2 * 221,
         2 * 228,
         "Toms",
         "editor-zoom-2-strip-rename.png",
         {stripText("changestripname", 3, 0, "Toms")}},
        {"the preset",
         2 * 226,
         2 * 49,
         "Kit B",
         "editor-zoom-2-preset-rename.png",
         {{"binary changepresetname", Bytes(presetName.begin(), presetName.end())}}},
    };
    for (const Case& c : cases) {
        const Screenshot before = shot("editor-zoom-2-before-rename.png");
        window->doubleClick(c.x, c.y);
        window->type(c.typed);
        const Screenshot editing = shot(c.screenshot);
        // The typed name shows where the person clicked: the edit covers the name there.
        int changed = 0;
        for (int y = c.y - 12; y < c.y + 12; ++y)
            for (int x = c.x - 40; x < c.x + 40; ++x)
                changed += before.at(x, y) != editing.at(x, y);
        EXPECT_GT(changed, 200) << c.what;
        recorder.log.clear();
        window->key("Return");
        window->pump(60);
        EXPECT_EQ(recorder.gestures(), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace skinthunder::test
