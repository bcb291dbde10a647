/*
 * Parses the editor and live-mode steps given on the command line into EditorAction values and
 * runs them in order against a ScriptHost. The host may hold a window, a run loop, an audio thread
 * and a host context. A table of shapes states how many comma-separated whole numbers each option
 * takes, whether text goes with them and whether the numbers must be above 0. parseEditorAction
 * checks a value against its shape, and the note steps get their own ranges and defaults.
 * runEditorActions first checks that every step has the parts of the host it needs, then passes
 * each step to the window, the audio thread, the run loop or the CPU probe.
 */
#include "tools/vst3host/EditorScript.h"

#include "tools/vst3host/CpuProbe.h"
#include "tools/vst3host/HostContext.h"
#include "tools/vst3host/LiveAudio.h"
#include "tools/vst3host/RunLoop.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <utility>

namespace skinthunder::vst3host {

const char* const editorUsage =
    "editor mode (needs an X server, $DISPLAY) and live mode:\n"
    "  --editor              open the plug-in's editor in a window; the steps below run in order\n"
    "                        while an audio thread processes blocks of --block samples in real\n"
    "                        time (silence unless a step plays notes) and the run loop runs the\n"
    "                        plug-in's timers, as a host does\n"
    "  --live                the same host without opening the editor (audio and timer steps)\n"
    "  --no-audio            no audio thread: nothing is processed until the render (--out)\n"
    "  --display NAME        the X display to use (default $DISPLAY)\n"
    "  --no-frame-runloop    the editor's frame does not offer the host's run loop\n"
    "  --drop-unautomatable-edits\n"
    "                        list only the parameters that can be automated and drop the\n"
    "                        editor's edits of the others, as some Linux hosts do\n"
    "  --wait MS             pump the run loop for MS milliseconds\n"
    "  --move X,Y            move the pointer (window pixels)\n"
    "  --click X,Y[,B]       click button B (1 left, 2 middle, 3 right; default 1)\n"
    "  --double-click X,Y    double-click the left button\n"
    "  --drag X1,Y1,X2,Y2    drag with the left button held\n"
    "  --wheel X,Y,DIR[,N]   turn the wheel N steps (DIR up, down, left or right)\n"
    "  --key NAME            press a key with its modifiers (Return, ctrl+a, shift+Tab)\n"
    "  --type TEXT           type UTF-8 text\n"
    "  --resize W,H          resize the window as a user would (only a resizable view)\n"
    "  --screenshot FILE     write what the window shows as a PNG file\n"
    "  --hide, --show        unmap the window and map it again, the view staying attached (hosts\n"
    "                        hide a plug-in's window this way when the user closes it)\n"
    "  --note N[,V[,MS]]     play MIDI note N now, velocity V (default 100), for MS ms (100)\n"
    "  --note-every P[,N[,V[,MS]]]\n"
    "                        play note N every P ms from now on (P 0 stops repeating)\n"
    "  --transport play|stop start or stop the host's transport\n"
    "  --cpu S[,LABEL]       run for S seconds, printing the process's CPU time per second\n"
    "                        (all threads, as the kernel counts it), the mean and median, and\n"
    "                        the messages between processor and controller per second\n"
    "  --paints MS[,LABEL]   run for MS milliseconds, printing how often the editor's window\n"
    "                        painted and how many pixels meanwhile\n"
    "  --out is optional in editor mode; when given, the render runs after the steps\n"
    "  in editor mode the host prints the main thread's CPU time of opening the editor, and of\n"
    "  opening it until its first paint\n";

namespace {

enum class Text {
    none,       // numbers only
    direction,  // X,Y,DIR[,N]: the third field is the wheel direction
    label,      // numbers, then an optional label
    whole,      // the whole value is text
    flag        // no value
};

// minimum and maximum count the numeric fields left after any direction or label has been taken
// out.
struct Shape {
    const char* option;
    EditorAction::Kind kind;
    int minimum;  // numbers at least
    int maximum;  // numbers at most
    Text text;
    bool positive;  // the numbers must be above 0 (else 0 or more)
};

// One row per step option, with counts that follow the usage: --click takes X,Y or X,Y,B, and
// --wheel's X,Y,DIR,N leaves at most three numbers once DIR is removed.
const Shape shapes[] = {
    {"--wait", EditorAction::Kind::wait, 1, 1, Text::none, true},
    {"--move", EditorAction::Kind::move, 2, 2, Text::none, false},
    {"--click", EditorAction::Kind::click, 2, 3, Text::none, false},
    {"--double-click", EditorAction::Kind::doubleClick, 2, 2, Text::none, false},
    {"--drag", EditorAction::Kind::drag, 4, 4, Text::none, false},
    {"--wheel", EditorAction::Kind::wheel, 2, 3, Text::direction, false},
    {"--key", EditorAction::Kind::key, 0, 0, Text::whole, false},
    {"--type", EditorAction::Kind::type, 0, 0, Text::whole, false},
    {"--resize", EditorAction::Kind::resize, 2, 2, Text::none, true},
    {"--screenshot", EditorAction::Kind::screenshot, 0, 0, Text::whole, false},
    {"--hide", EditorAction::Kind::hide, 0, 0, Text::flag, false},
    {"--show", EditorAction::Kind::show, 0, 0, Text::flag, false},
    {"--note", EditorAction::Kind::note, 1, 3, Text::none, false},
    {"--note-every", EditorAction::Kind::noteEvery, 1, 4, Text::none, false},
    {"--transport", EditorAction::Kind::transport, 0, 0, Text::whole, false},
    {"--cpu", EditorAction::Kind::cpu, 1, 1, Text::label, true},
    {"--paints", EditorAction::Kind::paints, 1, 1, Text::label, true},
};

constexpr int kDefaultVelocity = 100;
constexpr int kDefaultNoteMs = 100;

// Linear search by exact option text; returns null for anything not in the table.
const Shape* shapeOf(const std::string& option) {
    for (const Shape& shape : shapes) {
        if (option == shape.option) {
            return &shape;
        }
    }
    return nullptr;
}

// Base 10; the whole text must be consumed and the value must fit an int. "12x" and "" fail, while
// "-3" parses because the sign check comes later. strtol skips leading spaces, so " 5" passes.
bool parseInteger(const std::string& text, int& value) {
    if (text.empty()) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || number < INT_MIN || number > INT_MAX) {
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

// Always gives at least one field and keeps empty ones: "" gives one empty field and "1,,2" gives
// three. Empty fields then fail parseInteger.
std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        fields.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) {
            return fields;
        }
        start = comma + 1;
    }
}

}  // namespace

bool isEditorActionOption(const std::string& option) {
    return shapeOf(option) != nullptr;
}

// Flag steps such as --hide take no value, so the caller must not consume the next argument for
// them.
bool editorActionTakesValue(const std::string& option) {
    const Shape* shape = shapeOf(option);
    return shape && shape->text != Text::flag;
}

// wait, note, noteEvery, transport and cpu run without a window; every other kind needs --editor,
// paints and screenshot included.
bool needsWindow(const EditorAction& action) {
    using Kind = EditorAction::Kind;
    switch (action.kind) {
        case Kind::wait:
        case Kind::note:
        case Kind::noteEvery:
        case Kind::transport:
        case Kind::cpu:
            return false;
        default:
            return true;
    }
}

namespace {

// The note steps' own ranges, beyond the shape's.
bool checkNoteStep(const std::string& option, EditorAction& action, std::string& error) {
    // The numbers are N,V,MS for --note and P,N,V,MS for --note-every; the shape has already made
    // them 0 or more and limited their count.
    std::vector<int>& n = action.numbers;
    const bool every = action.kind == EditorAction::Kind::noteEvery;
    const size_t first = every ? 1 : 0;  // where the note is
    // A period of 0 stops repeating and needs no note, so "--note-every 0" alone is allowed; a
    // period above 0 needs N.
    if (every && n[0] > 0 && n.size() < 2) {
        error = option + " needs the period and the note: P,N";
        return false;
    }
    if (n.size() > first && n[first] > 127) {
        error = option + ": the note is 0 to 127";
        return false;
    }
    if (n.size() > first + 1 && (n[first + 1] < 1 || n[first + 1] > 127)) {
        error = option + ": the velocity is 1 to 127";
        return false;
    }
    if (n.size() > first + 2 && n[first + 2] <= 0) {
        error = option + ": the length must be above 0";
        return false;
    }
    // Pads with defaults so the audio step can index every field. "--note 60" becomes 60,100,100,
    // and "--note-every 0" becomes 0,0,100,100 with the missing note taken as 0.
    while (n.size() < first + 3) {
        n.push_back(n.size() == first + 1 ? kDefaultVelocity : n.size() == first + 2 ? kDefaultNoteMs : 0);
    }
    return true;
}

}  // namespace

bool parseEditorAction(const std::string& option, const std::string& value, EditorAction& action, std::string& error) {
    const Shape* shape = shapeOf(option);
    if (!shape) {
        error = "unknown option " + option;
        return false;
    }
    // Reset first, so nothing from an earlier use of action survives, even when parsing fails.
    action = EditorAction();
    action.kind = shape->kind;
    if (shape->text == Text::flag) {
        return true;
    }
    if (shape->text == Text::whole) {
        // --type accepts empty text; --key, --screenshot and --transport need a value.
        if (value.empty() && action.kind != EditorAction::Kind::type) {
            error = option + " needs a value";
            return false;
        }
        if (action.kind == EditorAction::Kind::transport && value != "play" && value != "stop") {
            error = option + ": play or stop";
            return false;
        }
        action.text = value;
        return true;
    }
    std::vector<std::string> fields = split(value);
    // The direction is pulled out so the remaining fields are all numbers: "10,20,up,3" gives the
    // text "up" and the numbers 10,20,3. Fewer than three fields are refused.
    if (shape->text == Text::direction && fields.size() >= 3) {
        action.text = fields[2];
        fields.erase(fields.begin() + 2);
        if (action.text != "up" && action.text != "down" && action.text != "left" && action.text != "right") {
            error = option + ": the direction is up, down, left or right";
            return false;
        }
    } else if (shape->text == Text::direction) {
        error = option + " needs X,Y,DIR";
        return false;
    }
    // A label is taken only when there are more fields than numbers allowed. "--cpu 5,idle" gives
    // 5 with the label "idle", and "--cpu 5" gives no label (logged as "run"). "--cpu 5,6,7" takes
    // "7" as the label and then fails the count.
    if (shape->text == Text::label && static_cast<int>(fields.size()) > shape->maximum) {
        action.text = fields.back();
        fields.pop_back();
    }
    const int count = static_cast<int>(fields.size());
    if (count < shape->minimum || count > shape->maximum) {
        error = option + " needs " + std::to_string(shape->minimum) +
                (shape->maximum > shape->minimum ? " or " + std::to_string(shape->maximum) : std::string()) +
                " comma-separated whole numbers";
        return false;
    }
    for (const std::string& field : fields) {
        int number = 0;
        if (!parseInteger(field, number)) {
            error = option + ": not a whole number: " + field;
            return false;
        }
        action.numbers.push_back(number);
    }
    // Signs are checked after every field has parsed: "--wait 0" fails the above-0 rule, and
    // "--move -1,5" fails the 0-or-more rule.
    for (int number : action.numbers) {
        if (shape->positive ? number <= 0 : number < 0) {
            error = option + ": the numbers must be " + (shape->positive ? "above 0" : "0 or more");
            return false;
        }
    }
    if (action.kind == EditorAction::Kind::note || action.kind == EditorAction::Kind::noteEvery) {
        return checkNoteStep(option, action, error);
    }
    return true;
}

// The window's pump is used when there is a window; with neither a window nor a loop, the call
// returns at once without waiting.
void ScriptHost::pump(double milliseconds) const {
    if (window) {
        window->pump(milliseconds);
    } else if (loop) {
        loop->runFor(milliseconds);
    }
}

namespace {

bool isInputStep(EditorAction::Kind kind) {
    using Kind = EditorAction::Kind;
    switch (kind) {
        case Kind::move:
        case Kind::click:
        case Kind::doubleClick:
        case Kind::drag:
        case Kind::wheel:
        case Kind::key:
        case Kind::type:
            return true;
        default:
            return false;
    }
}

std::string labelOf(const EditorAction& action) {
    return action.text.empty() ? std::string("run") : action.text;
}

// The steps of the window: input, size, screenshots, hiding and showing, paints.
bool runWindowStep(EditorWindow& window, const ScriptHost& host, const EditorAction& action, std::FILE* log,
                   std::string& error) {
    using Kind = EditorAction::Kind;
    const std::vector<int>& n = action.numbers;
    // done holds the result of steps whose only failure is a false return; steps with their own
    // message set error and return directly.
    bool done = true;
    switch (action.kind) {
        case Kind::move:
            done = window.movePointer(n[0], n[1]);
            break;
        case Kind::click:
            // The button defaults to 1 (left) when only X,Y is given; the wheel below defaults to
            // one step.
            done = window.click(n[0], n[1], n.size() > 2 ? n[2] : 1);
            break;
        case Kind::doubleClick:
            done = window.doubleClick(n[0], n[1]);
            break;
        case Kind::drag:
            done = window.drag(n[0], n[1], n[2], n[3]);
            break;
        case Kind::wheel:
            done = window.wheel(n[0], n[1], action.text, n.size() > 2 ? n[2] : 1);
            break;
        case Kind::key:
            if (!window.key(action.text)) {
                error = "unknown key " + action.text;
                return false;
            }
            break;
        case Kind::type:
            if (!window.type(action.text)) {
                error = "cannot type the text (not UTF-8?)";
                return false;
            }
            break;
        case Kind::resize:
            if (!window.userResize(n[0], n[1])) {
                error = "the view does not let the host resize it";
                return false;
            }
            break;
        case Kind::screenshot: {
            Screenshot image;
            if (!window.screenshot(image, error) || !image.writePng(action.text, error)) {
                return false;
            }
            if (log) {
                std::fprintf(log, "screenshot %dx%d -> %s\n", image.width, image.height, action.text.c_str());
            }
            break;
        }
        case Kind::hide:
            done = window.hide();
            break;
        case Kind::show:
            if (!window.show()) {
                error = "the X server did not map the window again";
                return false;
            }
            break;
        case Kind::paints: {
            // Paint counters are read before and after pumping for MS milliseconds and reported as
            // differences. A window that publishes no counts gets a log line rather than an error.
            const EditorWindow::PaintStats before = window.paintStats();
            host.pump(n[0]);
            const EditorWindow::PaintStats after = window.paintStats();
            if (!before.known || !after.known) {
                if (log) {
                    std::fprintf(log, "paints %s: unknown (the plug-in's window publishes no paint counts)\n",
                                 labelOf(action).c_str());
                }
                break;
            }
            if (log) {
                std::fprintf(log, "paints %s: %lld paints, %lld pixels in %d ms\n", labelOf(action).c_str(),
                             after.paints - before.paints, after.pixels - before.pixels, n[0]);
                std::fflush(log);
            }
            break;
        }
        default:
            break;
    }
    if (!done) {
        error = "an input step failed (is the position inside the window?)";
        return false;
    }
    return true;
}

// The steps of the audio thread.
bool runAudioStep(LiveAudio& audio, const EditorAction& action, std::string& error) {
    using Kind = EditorAction::Kind;
    const std::vector<int>& n = action.numbers;
    bool done = true;
    switch (action.kind) {
        // The numbers are complete here because checkNoteStep padded them: note, velocity and ms
        // for a note; period, note, velocity and ms for a repeat.
        case Kind::note:
            done = audio.playNote(n[0], n[1], n[2]);
            break;
        case Kind::noteEvery:
            done = audio.repeatNote(n[0], n[1], n[2], n[3]);
            break;
        case Kind::transport:
            done = audio.setTransportPlaying(action.text == "play");
            break;
        default:
            break;
    }
    if (!done) {
        error = "the audio thread's queue is full";
        return false;
    }
    return true;
}

}  // namespace

bool runEditorActions(const ScriptHost& host, const std::vector<EditorAction>& actions, std::FILE* log,
                      std::string& error) {
    using Kind = EditorAction::Kind;
    // Every step is checked before any step runs, so a script with a step the host cannot serve
    // fails before anything reaches the plug-in.
    for (const EditorAction& action : actions) {
        if (needsWindow(action) && !host.window) {
            error = "window steps need --editor";
            return false;
        }
        const bool audioStep =
            action.kind == Kind::note || action.kind == Kind::noteEvery || action.kind == Kind::transport;
        if (audioStep && !host.audio) {
            error = "note and transport steps need the audio thread (--editor or --live, without --no-audio)";
            return false;
        }
    }
    const bool inputSteps =
        std::any_of(actions.begin(), actions.end(), [](const EditorAction& a) { return isInputStep(a.kind); });
    // needsWindow is true for every input kind, so input steps reach this check only after the
    // first pass has found a window. XTEST is then checked once for the whole script.
    if (inputSteps && !host.window->inputAvailable()) {
        error = "the X server has no XTEST extension: pointer and key steps are impossible";
        return false;
    }
    for (const EditorAction& action : actions) {
        bool done = true;
        switch (action.kind) {
            case Kind::wait:
                host.pump(action.numbers[0]);
                break;
            case Kind::cpu: {
                // Messages are counted as the rise in the context's total across the probe,
                // divided by the probe's own wall time: 600 new messages in 5.0 s log 120 per
                // second. Nothing about messages is printed without both a context and a log.
                const auto messagesBefore = host.context ? host.context->messagesCreated() : 0;
                const auto start = std::chrono::steady_clock::now();
                // The profile that probeCpu returns is not kept, so its per-second lines and
                // summary reach only the log.
                probeCpu(
                    action.numbers[0], [&host](double ms) { host.pump(ms); }, labelOf(action), log);
                const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                if (host.context && log) {
                    const auto messages = host.context->messagesCreated() - messagesBefore;
                    std::fprintf(log, "messages %s: %.0f per second\n", labelOf(action).c_str(),
                                 static_cast<double>(messages) / std::max(wall, 1e-3));
                    std::fflush(log);
                }
                break;
            }
            case Kind::note:
            case Kind::noteEvery:
            case Kind::transport:
                done = runAudioStep(*host.audio, action, error);
                break;
            // Every remaining kind needs the window, which the first pass has already required.
            default:
                done = runWindowStep(*host.window, host, action, log, error);
                break;
        }
        if (!done) {
            return false;
        }
    }
    return true;
}

}  // namespace skinthunder::vst3host
