#pragma once

#include "tools/vst3host/RunLoop.h"
#include "tools/vst3host/Screenshot.h"

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

#include <memory>
#include <string>

namespace Steinberg::Vst {
class IEditController;
}

namespace skinthunder::vst3host {

class XTestInput;

// The host's editor window, as a Linux host makes one: a top-level X11 window of the view's
// size, an `IPlugFrame` for the view (answering `Linux::IRunLoop` with the host's run loop,
// unless told not to), the view attached as "X11EmbedWindowID" with the window as its parent,
// and `resizeView` requests honoured by resizing the window and then calling the view's
// `onSize`. Everything runs on the caller's thread; the host's own X connection is served
// through the same run loop as the plug-in's descriptors and timers.
//
// Closing (or destroying) the window removes the view, takes its frame away, releases it and
// destroys the window, in the order hosts use.
class EditorWindow {
public:
    struct Options {
        /** X display name; empty for $DISPLAY. */
        std::string display;
        std::string title = "Skinthunder Host";
        /** Answer `Linux::IRunLoop` on the frame (every Linux host does). */
        bool offerRunLoop = true;
    };

    /** Creates the controller's "editor" view and opens it in a new window. Null, with the
     *  reason in `error`, when there is no X server, no view or the view refuses X11. */
    static std::unique_ptr<EditorWindow> open(Steinberg::Vst::IEditController* controller, RunLoop& runLoop,
                                              const Options& options, std::string& error);
    /** The same for a view the caller made; the window holds a reference on it. */
    static std::unique_ptr<EditorWindow> open(Steinberg::IPlugView* view, RunLoop& runLoop, const Options& options,
                                              std::string& error);
    ~EditorWindow();

    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    Steinberg::IPlugView* view() const { return plugView; }
    /** The top-level window (the view's parent). */
    unsigned long window() const { return topLevel; }
    /** The window's size as the X server has it. */
    int width() const;
    int height() const;
    /** `resizeView` calls the view made, and how many of them the host honoured. */
    int resizeRequests() const { return requests; }
    int resizesDone() const { return resizes; }
    /** True once someone asked the window manager to close the window. */
    bool closeRequested() const { return closeAsked; }

    /** Runs the run loop for `milliseconds` of real time: the plug-in's descriptors and
     *  timers, and this window's own X events. */
    void pump(double milliseconds);

    /** The host resizes its window as a user would: only when the view can resize, after
     *  `checkSizeConstraint`, then `onSize`. False when the view refuses. */
    bool userResize(int width, int height);

    //--- Input through the X server; positions in window pixels. Each step pumps a little so
    //--- that the plug-in sees it before the next.
    bool inputAvailable() const;
    bool movePointer(int x, int y);
    bool click(int x, int y, int button = 1);
    /** A click held for a while: the press (`press`), later its release (`release`). */
    bool press(int x, int y, int button = 1);
    bool release(int button = 1);
    /** Two left clicks 60 ms apart. */
    bool doubleClick(int x, int y);
    bool drag(int fromX, int fromY, int toX, int toY, int button = 1);
    /** Wheel "up", "down", "left" or "right" at a position. */
    bool wheel(int x, int y, const std::string& direction, int steps = 1);
    bool key(const std::string& name);
    bool type(const std::string& text);

    /** Hides the window as hosts do when the user closes a plug-in's window but keep its view:
     *  the top-level window is unmapped (the view stays attached). `show` maps it again and
     *  waits until the server has. Each pumps a little afterwards. */
    bool hide();
    bool show();

    /** What the plug-in's window has painted so far, as its frame publishes it on its window
     *  (the property `_SKINTHUNDER_PAINTS`: paints, then pixels as low and high 32 bits).
     *  `known` is false when no child window carries it. */
    struct PaintStats {
        bool known = false;
        long long paints = 0;
        long long pixels = 0;
    };
    PaintStats paintStats() const;

    /** What the window shows right now (pumps first so the plug-in has painted). */
    bool screenshot(Screenshot& image, std::string& error);
    /** What the window shows once it has stopped changing: captures a tenth of a second apart
        until two in a row agree from row `fromRow` down (rows above may keep moving, such as
        scopes fed by audio), for at most three seconds. On a loaded machine the plug-in may
        still be drawing, or waiting for its first reports, when a fixed pump has passed. */
    bool settledScreenshot(Screenshot& image, std::string& error, int fromRow = 0);

private:
    class Frame;
    class DisplayHandler;

    EditorWindow(RunLoop& runLoop);
    bool attach(Steinberg::IPlugView* view, const Options& options, std::string& error);
    void detach();
    void handleEvents();
    Steinberg::tresult resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize);
    void settle();

    RunLoop& loop;
    Display* display = nullptr;
    unsigned long topLevel = 0;
    unsigned long deleteAtom = 0;
    std::unique_ptr<Frame> frame;
    std::unique_ptr<DisplayHandler> displayHandler;
    std::unique_ptr<XTestInput> input;
    Steinberg::IPtr<Steinberg::IPlugView> plugView;
    bool attached = false;
    bool inResize = false;
    bool closeAsked = false;
    int requests = 0;
    int resizes = 0;
};

}  // namespace skinthunder::vst3host
