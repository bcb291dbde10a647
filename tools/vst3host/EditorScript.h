#pragma once

#include "tools/vst3host/EditorWindow.h"

#include <cstdio>
#include <string>
#include <vector>

namespace skinthunder::vst3host {

// The editor mode's steps as the command line gives them, run in order on an open window.
struct EditorAction {
    enum class Kind { wait, move, click, doubleClick, drag, wheel, key, type, resize, screenshot };
    Kind kind = Kind::wait;
    std::vector<int> numbers;  // milliseconds, positions, sizes, button, steps
    std::string text;          // key name, text, wheel direction or file name
};

/** True for the options that name an editor step ("--click", "--type", ...). */
bool isEditorActionOption(const std::string& option);

/** Parses the value of an editor step option. False, with a reason in `error`, on bad input. */
bool parseEditorAction(const std::string& option, const std::string& value, EditorAction& action, std::string& error);

/** Runs the steps in order, telling `log` what each wrote. False, with the reason in `error`,
 *  at the first step that fails. */
bool runEditorActions(EditorWindow& window, const std::vector<EditorAction>& actions, std::FILE* log,
                      std::string& error);

/** The lines of the usage text that describe the editor mode. */
extern const char* const editorUsage;

}  // namespace skinthunder::vst3host
