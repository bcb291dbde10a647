// skinthunder-xvfb-run: runs one command against a private, freshly started X server.
//
//   skinthunder-xvfb-run [--screen WxHxD] [--] command [arguments...]
//
// Starts Xvfb on a display number that the server picks itself (-displayfd, so parallel runs
// never race for a number), with a fresh MIT-MAGIC-COOKIE-1 in a private authority file
// (nothing else on the machine can connect) and no TCP listener; waits until the server
// accepts connections; runs the command with DISPLAY and XAUTHORITY set; stops the server
// and removes the authority file. The exit status is the command's (128 + signal when it
// was killed). Both children die with this process, so a test killed on a timeout leaves no
// server behind. Needs nothing on standard input; works as root and as any user.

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
#include <string>
#include <vector>

namespace {

constexpr int kStartTimeoutMs = 20000;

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

// fork + exec with the child tied to this process's life. `stdinNull` gives the child
// /dev/null as standard input; `outputFd` >= 0 takes its standard output and error;
// `keepFd` >= 0 becomes the child's descriptor 3.
pid_t spawn(const std::vector<std::string>& arguments, bool stdinNull, int outputFd, int keepFd) {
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
    std::string folder;
    std::vector<std::string> files;
    pid_t server = -1;

    ~Cleanup() {
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
        for (const std::string& file : files) {
            unlink(file.c_str());
        }
        if (!folder.empty()) {
            rmdir(folder.c_str());
        }
    }
};

int run(int argc, char** argv) {
    std::string screen = "2048x1536x24";
    int first = 1;
    while (first < argc) {
        const std::string arg = argv[first];
        if (arg == "--screen" && first + 1 < argc) {
            screen = argv[first + 1];
            first += 2;
        } else if (arg == "--") {
            ++first;
            break;
        } else {
            break;
        }
    }
    if (first >= argc) {
        std::fputs("usage: skinthunder-xvfb-run [--screen WxHxD] [--] command [arguments...]\n", stderr);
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
    cleanup.files = {authority, log};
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
