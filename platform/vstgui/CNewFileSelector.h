#pragma once

#include "platform/vstgui/CBaseObject.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace VSTGUI {

class CFrame;

struct CFileExtension {
    std::string description;  // "WAVE files"
    std::string extension;    // "wav" (no dot)
};

// Runs the system's file dialog for a CNewFileSelector. The default back end runs a dialog
// program (zenity, else kdialog) found on PATH; tests install one that answers at once.
class IFileSelectorBackend {
public:
    enum class Style { kSelectFile, kSelectDirectory, kSelectSaveFile };
    struct Request {
        Style style = Style::kSelectFile;
        std::string title;
        std::string initialDirectory;
        std::string defaultSaveName;
        std::vector<CFileExtension> extensions;
        bool multiple = false;
    };
    using Done = std::function<void(std::vector<std::string> paths)>;

    virtual ~IFileSelectorBackend() = default;
    // Starts the dialog without blocking. `done` is called once, later, on the main thread
    // (from the run loop), with the chosen paths (none when cancelled). Answers false when the
    // dialog cannot start; `done` is then never called.
    virtual bool start(const Request& request, Done done) = 0;
    // Abandons a running dialog; `done` is not called after this.
    virtual void cancel() = 0;
};

using FileSelectorBackendFactory = std::function<std::unique_ptr<IFileSelectorBackend>()>;

// An asynchronous file or folder selector. `run` returns at once; when the dialog ends the
// delegate gets notify(selector, kSelectEndMessage) and reads the result from the selector
// (no selected file: cancelled). The selector keeps itself alive while it runs. A selector
// made for a frame drops its result without a word when that frame has closed meanwhile
// (the editor that asked is gone).
class CNewFileSelector : public CBaseObject {
public:
    using Style = IFileSelectorBackend::Style;
    static constexpr Style kSelectFile = Style::kSelectFile;
    static constexpr Style kSelectDirectory = Style::kSelectDirectory;
    static constexpr Style kSelectSaveFile = Style::kSelectSaveFile;
    static constexpr const char* kSelectEndMessage = "CNewFileSelector Select End Message";

    // Null when no back end is available (no dialog program installed).
    static CNewFileSelector* create(CFrame* frame = nullptr, Style style = kSelectFile);
    // Replaces how back ends are made (nullptr: the default dialog program back end).
    static void setBackendFactory(FileSelectorBackendFactory factory);

    void setTitle(const std::string& title) { request_.title = title; }
    void setInitialDirectory(const std::string& path) { request_.initialDirectory = path; }
    void setDefaultSaveName(const std::string& name) { request_.defaultSaveName = name; }
    void addFileExtension(const CFileExtension& extension) { request_.extensions.push_back(extension); }
    void setDefaultExtension(const CFileExtension& extension) {
        request_.extensions.insert(request_.extensions.begin(), extension);
    }
    void setAllowMultiFileSelection(bool state) { request_.multiple = state; }
    Style getStyle() const { return request_.style; }
    const IFileSelectorBackend::Request& getRequest() const { return request_; }

    // Starts the dialog; answers false when it is already running or cannot start.
    bool run(CBaseObject* delegate);
    // Ends a running dialog without a result and without notifying.
    void cancel();
    bool isRunning() const { return running_; }

    uint32_t getNumSelectedFiles() const { return static_cast<uint32_t>(result_.size()); }
    // nullptr past the end.
    const char* getSelectedFile(uint32_t index) const;

protected:
    CNewFileSelector(CFrame* frame, Style style, std::unique_ptr<IFileSelectorBackend> backend);
    ~CNewFileSelector() override;

private:
    CFrame* frame_;
    std::unique_ptr<IFileSelectorBackend> backend_;
    IFileSelectorBackend::Request request_;
    std::vector<std::string> result_;
    CBaseObject* delegate_ = nullptr;
    bool running_ = false;
    void finished(std::vector<std::string> paths);
};

// The dialog-program back end, exposed for tests: runs `program` (zenity or kdialog, told
// apart by its file name) with posix_spawn and an argument vector (no shell), reads its
// standard output through the run loop without blocking, one path per line.
class DialogProgramBackend : public IFileSelectorBackend {
public:
    explicit DialogProgramBackend(std::string program);
    ~DialogProgramBackend() override;

    bool start(const Request& request, Done done) override;
    void cancel() override;

    // zenity, else kdialog, from PATH; "" when neither is there.
    static std::string findProgram();
    // The argument vector for a request (argv[0] is the program path).
    static std::vector<std::string> buildArguments(const std::string& program, const Request& request);

private:
    class Watcher;
    std::string program_;
    std::unique_ptr<Watcher> watcher_;
};

}  // namespace VSTGUI
