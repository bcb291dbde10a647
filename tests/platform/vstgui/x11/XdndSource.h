#pragma once

// A drag source of our own that speaks XDND (version 5) on a connection of its own, as a file
// manager would: it offers typed data through the XdndSelection, sends enter, positions, leave
// and drop to a target window, answers the target's data requests and records its answers.

#include <functional>
#include <string>
#include <utility>
#include <vector>

typedef struct _XDisplay Display;

namespace skinthunder::test {

class XdndSource {
public:
    // `pump` runs the target's run loop for some milliseconds while the source waits.
    explicit XdndSource(std::function<void(double)> pump);
    ~XdndSource();

    XdndSource(const XdndSource&) = delete;
    XdndSource& operator=(const XdndSource&) = delete;

    // The types offered, best first, with their data.
    void offer(std::vector<std::pair<std::string, std::string>> typedData);

    void enter(unsigned long target, long version = 5);
    // Sends a position (root coordinates) with a requested action and waits for the status.
    bool position(unsigned long target, int rootX, int rootY, const std::string& action = "XdndActionCopy");
    void leave(unsigned long target);
    // Sends the drop and waits for XdndFinished.
    bool drop(unsigned long target);
    // Destroys the source window, as a source that crashes mid-drag.
    void vanish();

    struct Status {
        bool received = false;
        bool accept = false;
        std::string action;
    };
    struct Finished {
        bool received = false;
        bool accepted = false;
        std::string action;
    };
    Status lastStatus;
    Finished lastFinished;
    int dataRequests = 0;

private:
    void serve();
    bool waitFor(const std::function<bool()>& done);
    void send(unsigned long target, const char* type, long l1, long l2, long l3, long l4);
    std::string atomName(unsigned long atom);

    std::function<void(double)> pump_;
    Display* display_ = nullptr;
    unsigned long window_ = 0;
    std::vector<std::pair<std::string, std::string>> data_;
};

}  // namespace skinthunder::test
