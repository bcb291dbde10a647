#pragma once

#include "tools/vst3host/EditorWindow.h"

#include <cstdio>
#include <string>
#include <vector>

namespace skinthunder::vst3host {

class HostContext;
class LiveAudio;
class RunLoop;

// The steps of the host's script as the command line gives them, run in order: input to the
// editor's window, screenshots, hiding and showing the window, notes and the transport for the
// host's audio thread, and measurements (the process's CPU time per second, the window's paints).
struct EditorAction {
    enum class Kind {
        wait,
        move,
        click,
        doubleClick,
        drag,
        wheel,
        key,
        type,
        resize,
        screenshot,
        hide,
        show,
        note,
        noteEvery,
        transport,
        cpu,
        paints
    };
    Kind kind = Kind::wait;
    std::vector<int> numbers;  // milliseconds, positions, sizes, button, steps, notes
    std::string text;          // key name, text, wheel direction, file name, label, play or stop
};

/** What the steps act on. Steps of a missing part fail with a message. */
struct ScriptHost {
    EditorWindow* window = nullptr;        // the editor's window (--editor)
    LiveAudio* audio = nullptr;            // the host's audio thread (--editor or --live)
    RunLoop* loop = nullptr;               // pumped by waits when there is no window
    const HostContext* context = nullptr;  // counts the plug-in's messages (--cpu tells them)

    /** Runs the host's loop (and the window's events) for `milliseconds` of real time. */
    void pump(double milliseconds) const;
};

/** True for the options that name a step ("--click", "--type", ...). */
bool isEditorActionOption(const std::string& option);
/** False for the steps that take no value ("--hide", "--show"). */
bool editorActionTakesValue(const std::string& option);
/** True for the steps that need the editor's window. */
bool needsWindow(const EditorAction& action);

/** Parses a step option and its value (ignored for steps that take none). False, with a reason in
 *  `error`, on bad input. */
bool parseEditorAction(const std::string& option, const std::string& value, EditorAction& action, std::string& error);

/** Runs the steps in order, telling `log` what each wrote or measured. False, with the reason in
 *  `error`, at the first step that fails. */
bool runEditorActions(const ScriptHost& host, const std::vector<EditorAction>& actions, std::FILE* log,
                      std::string& error);

/** The lines of the usage text that describe the editor and live modes and their steps. */
extern const char* const editorUsage;

}  // namespace skinthunder::vst3host
