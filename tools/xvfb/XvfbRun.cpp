// skinthunder-xvfb-run: runs one command against a private, freshly started X server.
//
//   skinthunder-xvfb-run [--screen WxHxD] [--window-manager] [--] command [arguments...]
//
// Starts Xvfb on a display number that the server picks itself (-displayfd, so parallel runs
// never race for a number), with a fresh MIT-MAGIC-COOKIE-1 in a private authority file
// (nothing else on the machine can connect) and no TCP listener; waits until the server
// accepts connections; runs the command with DISPLAY and XAUTHORITY set; stops the server
// and removes the authority file. The exit status is the command's (128 + signal when it
// was killed). Every child dies with this process, so a test killed on a timeout leaves no
// server behind. Needs nothing on standard input; works as root and as any user.
//
// With --window-manager (or SKINTHUNDER_XVFB_WINDOW_MANAGER=openbox in the environment) the
// display gets a window manager before the command starts, as a desktop has: openbox with its
// stock configuration (the user's own configuration and session are not read), running once it
// has framed a window. It reparents top-level windows into decorated frames and grabs the
// pointer buttons on them (a press focuses and raises the window, then goes on to the client).

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <X11/Xlib.h>

namespace {

constexpr int kStartTimeoutMs = 20000;
constexpr char kWindowManagerVariable[] = "SKINTHUNDER_XVFB_WINDOW_MANAGER";

int fail(const std::string& message) {
    std::fprintf(stderr, "skinthunder-xvfb-run: error: %s\n", message.c_str());
    return 125;
}

std::string temporaryRoot() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

// One authority entry that matches every display of every host (family "wild", no address,
// no display number), so the client finds it whatever number the server picked.
bool writeAuthority(const std::string& path) {
    unsigned char cookie[16];
    if (getrandom(cookie, sizeof cookie, 0) != static_cast<ssize_t>(sizeof cookie)) {
        return false;
    }
    std::string entry;
    const auto put16 = [&entry](unsigned value) {
        entry.push_back(static_cast<char>((value >> 8) & 0xff));
        entry.push_back(static_cast<char>(value & 0xff));
    };
    const auto putField = [&](const void* data, unsigned length) {
        put16(length);
        entry.append(static_cast<const char*>(data), length);
    };
    static const char kProtocol[] = "MIT-MAGIC-COOKIE-1";
    put16(0xffff);  // FamilyWild
    putField("", 0);
    putField("", 0);
    putField(kProtocol, sizeof kProtocol - 1);
    putField(cookie, sizeof cookie);

    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    const bool written = write(fd, entry.data(), entry.size()) == static_cast<ssize_t>(entry.size());
    return close(fd) == 0 && written;
}

using Environment = std::vector<std::pair<std::string, std::string>>;

// fork + exec with the child tied to this process's life. `stdinNull` gives the child
// /dev/null as standard input; `outputFd` >= 0 takes its standard output and error;
// `keepFd` >= 0 becomes the child's descriptor 3; `environment` is set in the child only.
pid_t spawn(const std::vector<std::string>& arguments, bool stdinNull, int outputFd, int keepFd,
            const Environment& environment = {}) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) {
        _exit(127);
    }
    if (stdinNull) {
        const int null = open("/dev/null", O_RDONLY);
        if (null >= 0) {
            dup2(null, STDIN_FILENO);
        }
    }
    if (outputFd >= 0) {
        dup2(outputFd, STDOUT_FILENO);
        dup2(outputFd, STDERR_FILENO);
    }
    if (keepFd == 3) {
        fcntl(3, F_SETFD, 0);
    } else if (keepFd >= 0) {
        dup2(keepFd, 3);  // dup2 leaves the copy open across exec
    }
    for (const auto& [name, value] : environment) {
        setenv(name.c_str(), value.c_str(), 1);
    }
    execvp(argv[0], argv.data());
    std::fprintf(stderr, "skinthunder-xvfb-run: cannot run %s: %s\n", argv[0], std::strerror(errno));
    _exit(127);
}

// Reads the display number that Xvfb writes once it accepts connections.
bool readDisplayNumber(int fd, pid_t server, std::string& number) {
    std::string text;
    for (int waited = 0; waited < kStartTimeoutMs; waited += 100) {
        pollfd descriptor{fd, POLLIN, 0};
        if (poll(&descriptor, 1, 100) > 0) {
            char buffer[32];
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got <= 0) {
                return false;  // the server closed its end without a number
            }
            text.append(buffer, static_cast<size_t>(got));
            const size_t end = text.find('\n');
            if (end != std::string::npos) {
                number = text.substr(0, end);
                return !number.empty() && number.find_first_not_of("0123456789") == std::string::npos;
            }
        }
        if (waitpid(server, nullptr, WNOHANG) == server) {
            return false;
        }
    }
    return false;
}

void printFile(const std::string& path) {
    if (FILE* file = std::fopen(path.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, file)) {
            std::fputs(line, stderr);
        }
        std::fclose(file);
    }
}

struct Cleanup {
    std::string folder;  // ours alone (mkdtemp): everything in it goes with it
    pid_t windowManager = -1;
    pid_t server = -1;

    ~Cleanup() {
        for (const pid_t child : {windowManager, server}) {
            if (child > 0) {
                kill(child, SIGTERM);
                waitpid(child, nullptr, 0);
            }
        }
        if (!folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }
};

// Starts openbox on the display in $DISPLAY and waits until it manages the windows mapped. Its
// configuration, cache and data folders are empty folders of `folder`, so it reads the
// stock configuration of the system (XDG_CONFIG_DIRS /etc/xdg) and nothing of the user's.
int startWindowManager(Cleanup& cleanup, const std::string& log) {
    const std::string home = cleanup.folder + "/wm";
    for (const char* sub : {"", "/config", "/cache", "/data"}) {
        if (mkdir((home + sub).c_str(), 0700) != 0) {
            return fail("cannot create " + home + sub);
        }
    }
    const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    cleanup.windowManager = spawn({"openbox", "--sm-disable"}, true, logFd, -1,
                                  {{"HOME", home},
                                   {"XDG_CONFIG_HOME", home + "/config"},
                                   {"XDG_CACHE_HOME", home + "/cache"},
                                   {"XDG_DATA_HOME", home + "/data"},
                                   {"XDG_CONFIG_DIRS", "/etc/xdg"}});
    if (logFd >= 0) {
        close(logFd);
    }
    Display* display = cleanup.windowManager > 0 ? XOpenDisplay(nullptr) : nullptr;
    if (!display) {
        return fail("cannot start openbox");
    }
    // Ready once it frames a window: a probe window mapped and found reparented. A map
    // request that reaches it while it is still starting up can go unanswered, so each probe
    // that stays unmapped for a while is replaced by a new one.
    const Window root = DefaultRootWindow(display);
    bool managed = false;
    bool exited = false;
    for (int waited = 0; waited < kStartTimeoutMs && !managed && !exited;) {
        const Window probe = XCreateSimpleWindow(display, root, 0, 0, 16, 16, 0, 0, 0);
        XSelectInput(display, probe, StructureNotifyMask);
        XMapWindow(display, probe);
        XFlush(display);
        for (int probeWaited = 0; probeWaited < 250 && !managed; probeWaited += 10, waited += 10) {
            XEvent event;
            while (!managed && XCheckTypedWindowEvent(display, probe, ReparentNotify, &event)) {
                managed = event.xreparent.parent != root;
            }
            if (!managed) {
                usleep(10 * 1000);
            }
        }
        XDestroyWindow(display, probe);
        XSync(display, False);
        exited = waitpid(cleanup.windowManager, nullptr, WNOHANG) == cleanup.windowManager;
    }
    XCloseDisplay(display);
    if (!managed) {
        if (exited) {
            cleanup.windowManager = -1;
        }
        printFile(log);
        return fail("openbox did not start (is the package openbox installed?)");
    }
    return 0;
}

int run(int argc, char** argv) {
    std::string screen = "2048x1536x24";
    const char* wanted = std::getenv(kWindowManagerVariable);
    bool windowManager = wanted && std::string(wanted) == "openbox";
    if (wanted && *wanted && !windowManager) {
        return fail(std::string(kWindowManagerVariable) + " names no window manager this runs (openbox)");
    }
    int first = 1;
    while (first < argc) {
        const std::string arg = argv[first];
        if (arg == "--screen" && first + 1 < argc) {
            screen = argv[first + 1];
            first += 2;
        } else if (arg == "--window-manager") {
            windowManager = true;
            ++first;
        } else if (arg == "--") {
            ++first;
            break;
        } else {
            break;
        }
    }
    if (first >= argc) {
        std::fputs("usage: skinthunder-xvfb-run [--screen WxHxD] [--window-manager] [--] command [arguments...]\n",
                   stderr);
        return 125;
    }

    Cleanup cleanup;
    std::string pattern = temporaryRoot() + "/skinthunder-xvfb-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        return fail("cannot create a temporary folder: " + std::string(std::strerror(errno)));
    }
    cleanup.folder = pattern;
    const std::string authority = cleanup.folder + "/Xauthority";
    const std::string log = cleanup.folder + "/Xvfb.log";
    if (!writeAuthority(authority)) {
        return fail("cannot write the X authority file");
    }

    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        return fail("cannot create a pipe");
    }
    const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    cleanup.server =
        spawn({"Xvfb", "-displayfd", "3", "-auth", authority, "-nolisten", "tcp", "-noreset", "-screen", "0", screen},
              true, logFd, ready[1]);
    close(ready[1]);
    if (logFd >= 0) {
        close(logFd);
    }
    std::string number;
    const bool started = cleanup.server > 0 && readDisplayNumber(ready[0], cleanup.server, number);
    close(ready[0]);
    if (!started) {
        printFile(log);
        return fail("Xvfb did not start (is the package xvfb installed?)");
    }

    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("XAUTHORITY", authority.c_str(), 1);
    // The command's own children see no request for another window manager.
    unsetenv(kWindowManagerVariable);
    if (windowManager) {
        if (const int status = startWindowManager(cleanup, cleanup.folder + "/openbox.log")) {
            return status;
        }
    }
    std::vector<std::string> command(argv + first, argv + argc);
    const pid_t child = spawn(command, false, -1, -1);
    if (child < 0) {
        return fail("cannot start " + command[0]);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) {
        return 128 + WTERMSIG(status);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 125;
}

}  // namespace

int main(int argc, char** argv) {
    // A terminating signal still stops the server (through ~Cleanup on the normal path, and
    // through the children's parent-death signal otherwise).
    signal(SIGPIPE, SIG_IGN);
    // Descriptors 0 to 2 are open from here on (a caller may have closed them), so the
    // descriptors made below never take their places.
    for (;;) {
        const int fd = open("/dev/null", O_RDWR);
        if (fd < 0 || fd > STDERR_FILENO) {
            if (fd >= 0) {
                close(fd);
            }
            break;
        }
    }
    return run(argc, argv);
}
