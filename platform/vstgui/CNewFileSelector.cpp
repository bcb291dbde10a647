/*
 * Runs a file or folder dialog without blocking. CNewFileSelector fills a request, then gets a
 * back end from the installed factory or, failing that, from a zenity or kdialog program found on
 * PATH. It hands the back end a callback that ends in finished(). From run until finished or
 * cancel, the selector holds one extra reference on itself. DialogProgramBackend spawns the
 * program with its standard output on a non-blocking pipe. Its Watcher drains that pipe from the
 * run loop, reaps the child, splits the output into lines and delivers them at most once.
 */
#include "platform/vstgui/CNewFileSelector.h"

#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/IPlatformRunLoop.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace VSTGUI {
namespace {

// A function-local static exists on first use, whatever the static initialization order. An empty
// std::function here means no factory is installed.
FileSelectorBackendFactory& backendFactory() {
    static FileSelectorBackendFactory factory;
    return factory;
}

std::unique_ptr<IFileSelectorBackend> makeBackend() {
    // A non-empty factory wins, and its result is returned as is, so a factory that returns null
    // makes create() answer null.
    if (const FileSelectorBackendFactory& factory = backendFactory())
        return factory();
    // PATH is searched again on every call. An empty result means there is no dialog program.
    const std::string program = DialogProgramBackend::findProgram();
    if (program.empty())
        return nullptr;
    return std::make_unique<DialogProgramBackend>(program);
}

bool isExecutableFile(const std::string& path) {
    struct stat st;
    // stat follows symlinks, so a link to an executable regular file counts. S_ISREG rejects
    // directories even when they have the execute bit.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    // For example, "/usr/bin/kdialog" gives "kdialog", and a string with no slash comes back
    // whole.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// ---- CNewFileSelector ------------------------------------------------------------------

void CNewFileSelector::setBackendFactory(FileSelectorBackendFactory factory) {
    // An empty function restores the dialog-program default for later create() calls. Selectors
    // that already exist keep their own back end.
    backendFactory() = std::move(factory);
}

CNewFileSelector* CNewFileSelector::create(CFrame* frame, Style style) {
    std::unique_ptr<IFileSelectorBackend> backend = makeBackend();
    if (!backend)
        return nullptr;
    return new CNewFileSelector(frame, style, std::move(backend));
}

CNewFileSelector::CNewFileSelector(CFrame* frame, Style style, std::unique_ptr<IFileSelectorBackend> backend)
    : frame_(frame), backend_(std::move(backend)) {
    request_.style = style;
    // The frame is remembered so that finished() can still ask isOpen() after the editor has let
    // it go. The destructor balances this.
    if (frame_)
        frame_->remember();
}

CNewFileSelector::~CNewFileSelector() {
    // Stopping the back end first keeps the done callback, which captures this, from firing into a
    // destroyed object.
    if (running_)
        backend_->cancel();
    if (frame_)
        frame_->forget();
}

bool CNewFileSelector::run(CBaseObject* delegate) {
    if (running_)
        return false;
    // Old paths are cleared so that a delegate never reads the previous run's result.
    result_.clear();
    delegate_ = delegate;
    running_ = true;
    remember();  // alive until the dialog ends
    // The lambda captures a raw this. That stays valid because of the reference taken above, and
    // because cancel() and the destructor stop the back end before it could outlive the selector.
    if (!backend_->start(request_, [this](std::vector<std::string> paths) { finished(std::move(paths)); })) {
        // A failed start means done is never called, so the self-reference and running state are
        // undone here.
        running_ = false;
        delegate_ = nullptr;
        forget();
        return false;
    }
    return true;
}

void CNewFileSelector::cancel() {
    if (!running_)
        return;
    // The back end promises no done call after cancel, so the self-reference is dropped here
    // instead of in finished().
    backend_->cancel();
    running_ = false;
    delegate_ = nullptr;
    forget();
}

void CNewFileSelector::finished(std::vector<std::string> paths) {
    // Ignores a late or second callback after cancel().
    if (!running_)
        return;
    running_ = false;
    result_ = std::move(paths);
    // running_ and delegate_ are reset before notify. A delegate may then call run() again from
    // inside notify and start a fresh session.
    CBaseObject* delegate = delegate_;
    delegate_ = nullptr;
    // Only a frame given at creation that has since closed suppresses the notification. Without a
    // frame, a present delegate is always told.
    const bool frameGone = frame_ && !frame_->isOpen();
    if (delegate && !frameGone)
        delegate->notify(this, kSelectEndMessage);
    // This may release the last reference and destroy the selector, so nothing may touch members
    // afterwards.
    forget();
}

const char* CNewFileSelector::getSelectedFile(uint32_t index) const {
    // The pointers stay valid until the next run() clears result_ or the selector is destroyed.
    return index < result_.size() ? result_[index].c_str() : nullptr;
}

// ---- DialogProgramBackend --------------------------------------------------------------

// Watches one running dialog: its output pipe on the run loop, then its exit.
class DialogProgramBackend::Watcher : public IRunLoopFdHandler, public IRunLoopTimerHandler {
public:
    // Registering in the constructor starts reading as soon as the watcher exists. It reads fd_,
    // which start() made non-blocking.
    Watcher(pid_t pid, int fd, Done done) : pid_(pid), fd_(fd), done_(std::move(done)) {
        RunLoop::addFdHandler(this, fd_);
    }
    ~Watcher() { stop(true); }

    // Reads repeatedly until the pipe would block, because one readiness event may carry more than
    // one buffer of data.
    void onRunLoopFdReadable(int) override {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n > 0) {
                output_.append(buffer, static_cast<size_t>(n));
                // 1u << 20 is 1 MiB. Past that, the child is killed and reaped and an empty list
                // is delivered.
                if (output_.size() > (1u << 20)) {  // a dialog prints paths, not megabytes
                    stop(true);
                    // deliver() may destroy the back end that owns this watcher, so the method
                    // returns at once.
                    deliver({});
                    return;
                }
                continue;
            }
            if (n < 0 && (errno == EINTR))
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            // n == 0 is end of file. Any other error also ends reading.
            break;  // end of file or error: the dialog is closing
        }
        RunLoop::removeFdHandler(this);
        ::close(fd_);
        fd_ = -1;
        // The child may close its output slightly before it exits, so reap() may have to wait.
        reap();
    }

    void onRunLoopTimer() override { reap(); }

    // With kill set, sends SIGTERM and then blocks in waitpid until the child is gone, so no
    // zombie is left. Afterwards, pid_ and fd_ are invalid and a second stop() does nothing.
    void stop(bool kill) {
        RunLoop::removeFdHandler(this);
        RunLoop::removeTimer(this);
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        if (pid_ > 0 && kill) {
            ::kill(pid_, SIGTERM);
            int status;
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }

private:
    pid_t pid_;
    int fd_;
    Done done_;
    std::string output_;

    void reap() {
        int status = 0;
        // With WNOHANG, waitpid answers 0 while the child is still running.
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == 0) {
            // The timer handler calls reap() again until waitpid reports the exit.
            RunLoop::addTimer(this, 10);  // exiting: look again shortly
            return;
        }
        RunLoop::removeTimer(this);
        pid_ = -1;
        std::vector<std::string> paths;
        // A non-zero exit, a signal or a waitpid error gives an empty list, which the selector
        // reports as cancelled.
        if (r > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            size_t start = 0;
            // For example, "a\r\nb\n\n" yields ["a", "b"]: trailing CRs are stripped and blank
            // lines are skipped.
            while (start < output_.size()) {
                size_t end = output_.find('\n', start);
                if (end == std::string::npos)
                    end = output_.size();
                std::string line = output_.substr(start, end - start);
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                if (!line.empty())
                    paths.push_back(line);
                start = end + 1;
            }
        }
        deliver(std::move(paths));
    }

    void deliver(std::vector<std::string> paths) {
        // done_ is moved out and cleared first, so any later deliver() finds nothing to call.
        Done done = std::move(done_);
        done_ = nullptr;
        if (done)
            done(std::move(paths));  // may destroy this watcher's owner: nothing after
    }
};

DialogProgramBackend::DialogProgramBackend(std::string program) : program_(std::move(program)) {}

DialogProgramBackend::~DialogProgramBackend() {
    cancel();
}

std::string DialogProgramBackend::findProgram() {
    const char* path = std::getenv("PATH");
    // An unset or empty PATH falls back to the three standard folders.
    const std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    // Every folder is checked for zenity before any folder is checked for kdialog.
    for (const char* name : {"zenity", "kdialog"}) {
        size_t start = 0;
        // `<=` lets a trailing empty entry be visited. For example, "/a:" yields "/a" and then "",
        // and the empty one is skipped as not absolute.
        while (start <= dirs.size()) {
            size_t end = dirs.find(':', start);
            if (end == std::string::npos)
                end = dirs.size();
            const std::string dir = dirs.substr(start, end - start);
            // Only absolute folders: a relative PATH entry would depend on the host's cwd.
            if (!dir.empty() && dir[0] == '/') {
                const std::string candidate = dir + "/" + name;
                if (isExecutableFile(candidate))
                    return candidate;
            }
            start = end + 1;
        }
    }
    return "";
}

std::vector<std::string> DialogProgramBackend::buildArguments(const std::string& program, const Request& r) {
    std::vector<std::string> args{program};
    // Only a file name of exactly "kdialog" selects kdialog syntax. Every other program gets
    // zenity arguments.
    const bool kdialog = baseName(program) == "kdialog";
    std::string start = r.initialDirectory;
    // For example, "/home/x" with save name "song.wav" gives "/home/x/song.wav". An empty
    // directory gives just "song.wav".
    if (!start.empty() && start.back() != '/')
        start += '/';
    if (r.style == Style::kSelectSaveFile)
        start += r.defaultSaveName;
    if (kdialog) {
        if (!r.title.empty()) {
            args.push_back("--title");
            args.push_back(r.title);
        }
        // kdialog takes one filter argument: newline-separated "*.ext|description" entries.
        std::string filter;
        for (const CFileExtension& e : r.extensions) {
            if (!filter.empty())
                filter += "\n";
            filter += "*." + e.extension + "|" + e.description;
        }
        switch (r.style) {
            case Style::kSelectDirectory:
                args.push_back("--getexistingdirectory");
                break;
            case Style::kSelectSaveFile:
                args.push_back("--getsavefilename");
                break;
            default:
                args.push_back("--getopenfilename");
                if (r.multiple) {
                    args.push_back("--multiple");
                    args.push_back("--separate-output");
                }
                break;
        }
        // A start path must not look like an option.
        args.push_back(start.empty() ? std::string(".") : (start[0] == '-' ? "./" + start : start));
        // The filter goes after the start path as a second positional argument, and it is never
        // given for a folder dialog.
        if (r.style != Style::kSelectDirectory && !filter.empty())
            args.push_back(filter);
        return args;
    }
    // zenity syntax from here on, with each option and its value in one argument.
    args.push_back("--file-selection");
    if (!r.title.empty())
        args.push_back("--title=" + r.title);
    if (r.style == Style::kSelectDirectory)
        args.push_back("--directory");
    if (r.style == Style::kSelectSaveFile) {
        args.push_back("--save");
        args.push_back("--confirm-overwrite");
    }
    if (r.multiple && r.style == Style::kSelectFile) {
        args.push_back("--multiple");
        // A newline separator lets reap() split multiple selections line by line, as with
        // kdialog's --separate-output.
        args.push_back("--separator=\n");
    }
    if (!start.empty())
        args.push_back("--filename=" + start);
    if (r.style != Style::kSelectDirectory && !r.extensions.empty()) {
        for (const CFileExtension& e : r.extensions)
            args.push_back("--file-filter=" + e.description + " | *." + e.extension);
        // A catch-all filter comes last, after the listed extensions.
        args.push_back("--file-filter=All files | *");
    }
    return args;
}

bool DialogProgramBackend::start(const Request& request, Done done) {
    // One dialog at a time per back end: a running watcher refuses a new start.
    if (watcher_ || program_.empty())
        return false;
    const std::vector<std::string> args = buildArguments(program_, request);
    std::vector<char*> argv;
    // The pointers borrow from args, which outlives the posix_spawn call.
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of any other spawned process. The dup2 action below gives
    // the child a plain fd 1 that is not close-on-exec.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // stdin and stderr go to /dev/null, so the dialog cannot wait on input or write to the host's
    // terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // Spawned by full path with an argument vector, so no shell interprets titles or paths.
    const int rc = ::posix_spawn(&pid, program_.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // The parent's write end is already closed, so the read end reaches end of file once the
    // child's output closes. On failure, the read end is closed too.
    if (rc != 0) {
        ::close(fds[0]);
        return false;
    }
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    // The watcher now owns the read descriptor and the child's pid.
    watcher_ = std::make_unique<Watcher>(pid, fds[0], std::move(done));
    return true;
}

// stop(true) kills and reaps the child before reset. The watcher's destructor then finds nothing
// left to stop.
void DialogProgramBackend::cancel() {
    if (watcher_)
        watcher_->stop(true);
    watcher_.reset();
}

}  // namespace VSTGUI
