#include "tools/vst3host/EditorScript.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

namespace skinthunder::vst3host {

const char* const editorUsage =
    "editor mode (needs an X server, $DISPLAY):\n"
    "  --editor              open the plug-in's editor in a window; the steps below run in order\n"
    "  --display NAME        the X display to use (default $DISPLAY)\n"
    "  --no-frame-runloop    the editor's frame does not offer the host's run loop\n"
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
    "  --out is optional in editor mode; when given, the render runs after the steps\n";

namespace {

struct Shape {
    const char* option;
    EditorAction::Kind kind;
    int minimum;     // numbers at least
    int maximum;     // numbers at most
    bool textAtEnd;  // the last comma-separated field is text (wheel direction)
    bool textOnly;   // the whole value is text
};

const Shape shapes[] = {
    {"--wait", EditorAction::Kind::wait, 1, 1, false, false},
    {"--move", EditorAction::Kind::move, 2, 2, false, false},
    {"--click", EditorAction::Kind::click, 2, 3, false, false},
    {"--double-click", EditorAction::Kind::doubleClick, 2, 2, false, false},
    {"--drag", EditorAction::Kind::drag, 4, 4, false, false},
    {"--wheel", EditorAction::Kind::wheel, 2, 3, true, false},
    {"--key", EditorAction::Kind::key, 0, 0, false, true},
    {"--type", EditorAction::Kind::type, 0, 0, false, true},
    {"--resize", EditorAction::Kind::resize, 2, 2, false, false},
    {"--screenshot", EditorAction::Kind::screenshot, 0, 0, false, true},
};

const Shape* shapeOf(const std::string& option) {
    for (const Shape& shape : shapes) {
        if (option == shape.option) {
            return &shape;
        }
    }
    return nullptr;
}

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

bool parseEditorAction(const std::string& option, const std::string& value, EditorAction& action, std::string& error) {
    const Shape* shape = shapeOf(option);
    if (!shape) {
        error = "unknown option " + option;
        return false;
    }
    action = EditorAction();
    action.kind = shape->kind;
    if (shape->textOnly) {
        if (value.empty() && action.kind != EditorAction::Kind::type) {
            error = option + " needs a value";
            return false;
        }
        action.text = value;
        return true;
    }
    std::vector<std::string> fields = split(value);
    if (shape->textAtEnd && fields.size() >= 3) {
        action.text = fields[2];
        fields.erase(fields.begin() + 2);
        if (action.text != "up" && action.text != "down" && action.text != "left" && action.text != "right") {
            error = option + ": the direction is up, down, left or right";
            return false;
        }
    } else if (shape->textAtEnd) {
        error = option + " needs X,Y,DIR";
        return false;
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
    const bool needsPositive = action.kind == EditorAction::Kind::wait || action.kind == EditorAction::Kind::resize;
    for (int number : action.numbers) {
        if (needsPositive ? number <= 0 : number < 0) {
            error = option + ": the numbers must be " + (needsPositive ? "above 0" : "0 or more");
            return false;
        }
    }
    return true;
}

bool runEditorActions(EditorWindow& window, const std::vector<EditorAction>& actions, std::FILE* log,
                      std::string& error) {
    using Kind = EditorAction::Kind;
    const bool pointerSteps = std::any_of(actions.begin(), actions.end(), [](const EditorAction& a) {
        return a.kind != Kind::wait && a.kind != Kind::resize && a.kind != Kind::screenshot;
    });
    if (pointerSteps && !window.inputAvailable()) {
        error = "the X server has no XTEST extension: pointer and key steps are impossible";
        return false;
    }
    for (const EditorAction& action : actions) {
        const std::vector<int>& n = action.numbers;
        bool done = true;
        switch (action.kind) {
            case Kind::wait:
                window.pump(n[0]);
                break;
            case Kind::move:
                done = window.movePointer(n[0], n[1]);
                break;
            case Kind::click:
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
                done = window.key(action.text);
                if (!done) {
                    error = "unknown key " + action.text;
                    return false;
                }
                break;
            case Kind::type:
                done = window.type(action.text);
                if (!done) {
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
        }
        if (!done) {
            error = "an input step failed (is the position inside the window?)";
            return false;
        }
    }
    return true;
}

}  // namespace skinthunder::vst3host
