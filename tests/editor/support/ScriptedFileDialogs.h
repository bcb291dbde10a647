#pragma once

// File dialogs for the editor's tests: every dialog the editor starts stays open, with what it
// was asked, until the test answers it with the paths a user would choose (none: cancelled).
// The answer reaches the editor as the platform's would, through the selector's end message.

#include <memory>
#include <string>
#include <vector>

#include "platform/vstgui/CNewFileSelector.h"

namespace skinthunder::test {

class ScriptedFileDialogs {
public:
    using Request = VSTGUI::IFileSelectorBackend::Request;

    ScriptedFileDialogs() {
        VSTGUI::CNewFileSelector::setBackendFactory([this] { return std::make_unique<Backend>(*this); });
    }
    ~ScriptedFileDialogs() { VSTGUI::CNewFileSelector::setBackendFactory(nullptr); }

    ScriptedFileDialogs(const ScriptedFileDialogs&) = delete;
    ScriptedFileDialogs& operator=(const ScriptedFileDialogs&) = delete;

    size_t count() const { return dialogs.size(); }
    const Request& last() const { return dialogs.back().request; }
    // Answers the last dialog started (once).
    void answer(std::vector<std::string> paths) {
        Dialog& dialog = dialogs.back();
        if (!dialog.done)
            return;
        auto done = std::move(dialog.done);
        dialog.done = nullptr;
        done(std::move(paths));
    }

private:
    struct Dialog {
        Request request;
        VSTGUI::IFileSelectorBackend::Done done;
    };
    std::vector<Dialog> dialogs;

    class Backend final : public VSTGUI::IFileSelectorBackend {
    public:
        explicit Backend(ScriptedFileDialogs& owner) : owner_(owner) {}
        bool start(const Request& request, Done done) override {
            owner_.dialogs.push_back({request, std::move(done)});
            index_ = owner_.dialogs.size() - 1;
            return true;
        }
        void cancel() override {
            if (index_ < owner_.dialogs.size())
                owner_.dialogs[index_].done = nullptr;
        }

    private:
        ScriptedFileDialogs& owner_;
        size_t index_ = static_cast<size_t>(-1);
    };
};

}  // namespace skinthunder::test
