#pragma once

// A plug-in double for the controls' and the editor's tests: parameter values the test sets,
// and a log of every edit bracket, performed value and message (with its payload bytes) in
// the order they arrived.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/EngineLimits.h"
#include "plugin/core/EditorToPlugin.h"

namespace skinthunder::test {

class RecordingPlugin : public EditorToPlugin {
public:
    enum class Kind { BeginEdit, PerformEdit, EndEdit, Binary, Int };

    struct Entry {
        Kind kind;
        int32_t id = -1;           // parameter id of an edit
        double value = 0.0;        // performed value, or the integer message's value
        std::string command;       // message command
        std::vector<uint8_t> bytes;  // binary payload
    };

    // The values `readParamNormalized` answers (0 until set); performed edits update them.
    std::array<double, kParameterIdCount> values{};
    std::vector<Entry> log;
    // What the message senders answer.
    bool messageResult = true;
    std::string hostName;

    double readParamNormalized(int32_t id) const override {
        return id >= 0 && id < kParameterIdCount ? values[static_cast<size_t>(id)] : 0.0;
    }
    void beginEdit(int32_t id) override { log.push_back({Kind::BeginEdit, id, 0.0, {}, {}}); }
    bool performEdit(int32_t id, double value) override {
        log.push_back({Kind::PerformEdit, id, value, {}, {}});
        if (id < 0 || id >= kParameterIdCount)
            return false;
        values[static_cast<size_t>(id)] = value;
        return true;
    }
    void endEdit(int32_t id) override { log.push_back({Kind::EndEdit, id, 0.0, {}, {}}); }
    bool sendBinaryMessage(const char* command, const void* bytes, uint32_t size) override {
        const auto* b = static_cast<const uint8_t*>(bytes);
        log.push_back({Kind::Binary, -1, 0.0, command, std::vector<uint8_t>(b, b + size)});
        return messageResult;
    }
    bool sendIntMessage(const char* command, int64_t value) override {
        log.push_back({Kind::Int, -1, static_cast<double>(value), command, {}});
        return messageResult;
    }
    std::string getHostName() const override { return hostName; }
    void connectEditor(PluginToEditor&, ParameterTarget&) override {}
    void disconnectEditor() override {}
    void idle() override {}

    // The messages of the log, in order, as "command" texts.
    std::vector<std::string> commands() const {
        std::vector<std::string> out;
        for (const Entry& e : log)
            if (e.kind == Kind::Binary || e.kind == Kind::Int)
                out.push_back(e.command);
        return out;
    }
    // The last binary payload of a command as a record of type T (its size must match).
    template <typename T>
    bool lastPayload(const std::string& command, T& out) const {
        for (auto it = log.rbegin(); it != log.rend(); ++it) {
            if (it->kind == Kind::Binary && it->command == command && it->bytes.size() == sizeof(T)) {
                std::memcpy(&out, it->bytes.data(), sizeof(T));
                return true;
            }
        }
        return false;
    }
    void clear() { log.clear(); }
};

}  // namespace skinthunder::test
