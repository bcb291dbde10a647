#pragma once

// A plug-in double for the editor's tests: it answers parameter reads from a table of values
// (the parameters' defaults unless a test sets others), records every edit and command in
// order, and keeps what the editor connected. Commands answer `commandAnswer` unless
// `answers` names the command; `reply` runs for every command before it is answered (a
// request's reply reaches the editor before the send returns, as with the processor).

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/ParameterIds.h"
#include "plugin/core/EditorToPlugin.h"
#include "plugin/core/ParameterTable.h"

namespace skinthunder::test {

class RecordingLink final : public EditorToPlugin {
public:
    struct Call {
        std::string kind;  // "begin", "perform", "end", "binary", "int"
        std::string command;
        int32_t id = -1;
        double value = 0;
        std::vector<uint8_t> bytes;
    };

    RecordingLink() {
        for (int32_t id = 0; id < param::kCount; ++id)
            if (const ParameterEntry* entry = ParameterTable::get().find(id))
                values[id] = entry->initialValue;
    }

    std::array<double, param::kCount> values{};
    std::vector<Call> calls;
    std::string hostName = "Test Host";
    bool commandAnswer = true;
    std::map<std::string, bool> answers;
    std::function<void(const Call&)> reply;
    PluginToEditor* editor = nullptr;
    ParameterTarget* target = nullptr;
    int idles = 0;

    double readParamNormalized(int32_t id) const override { return param::isValid(id) ? values[id] : 0.0; }
    void beginEdit(int32_t id) override { calls.push_back({"begin", "", id, 0, {}}); }
    bool performEdit(int32_t id, double value) override {
        if (!param::isValid(id) || ParameterTable::isParameterHole(id))
            return false;
        values[id] = value;
        calls.push_back({"perform", "", id, value, {}});
        return true;
    }
    void endEdit(int32_t id) override { calls.push_back({"end", "", id, 0, {}}); }
    bool sendBinaryMessage(const char* command, const void* bytes, uint32_t size) override {
        const auto* begin = static_cast<const uint8_t*>(bytes);
        calls.push_back({"binary", command, -1, 0, std::vector<uint8_t>(begin, begin + size)});
        return answer(calls.back());
    }
    bool sendIntMessage(const char* command, int64_t value) override {
        calls.push_back({"int", command, -1, static_cast<double>(value), {}});
        return answer(calls.back());
    }
    std::string getHostName() const override { return hostName; }
    void connectEditor(PluginToEditor& connected, ParameterTarget& parameters) override {
        editor = &connected;
        target = &parameters;
    }
    void disconnectEditor() override {
        editor = nullptr;
        target = nullptr;
    }
    void idle() override { ++idles; }

    // The commands in order: "int name value", or "binary name" and the payload's bytes.
    struct Command {
        std::string text;
        std::vector<uint8_t> bytes;
        bool operator==(const Command& other) const { return text == other.text && bytes == other.bytes; }
    };
    std::vector<Command> commands() const {
        std::vector<Command> out;
        for (const Call& call : calls) {
            if (call.kind == "int")
                out.push_back({"int " + call.command + " " + std::to_string(static_cast<int64_t>(call.value)), {}});
            else if (call.kind == "binary")
                out.push_back({"binary " + call.command, call.bytes});
        }
        return out;
    }

    // The calls of one kind, as "command value" or "id value" texts.
    std::vector<std::string> log(const std::string& kind) const {
        std::vector<std::string> out;
        for (const Call& call : calls) {
            if (call.kind != kind)
                continue;
            if (kind == "int")
                out.push_back(call.command + " " + std::to_string(static_cast<int64_t>(call.value)));
            else if (kind == "binary")
                out.push_back(call.command + " " + std::to_string(call.bytes.size()));
            else
                out.push_back(std::to_string(call.id));
        }
        return out;
    }
    // The edits as "begin 0", "perform 0 0.500000", "end 0".
    std::vector<std::string> edits() const {
        std::vector<std::string> out;
        for (const Call& call : calls) {
            if (call.kind == "begin" || call.kind == "end")
                out.push_back(call.kind + " " + std::to_string(call.id));
            else if (call.kind == "perform")
                out.push_back("perform " + std::to_string(call.id) + " " + std::to_string(call.value));
        }
        return out;
    }

private:
    bool answer(const Call& call) {
        const Call copy = call;  // the reply may send further commands
        if (reply)
            reply(copy);
        const auto found = answers.find(copy.command);
        return found != answers.end() ? found->second : commandAnswer;
    }
};

// Shown when a comparison of command lists fails.
inline void PrintTo(const RecordingLink::Command& command, std::ostream* out) {
    *out << command.text;
    if (!command.bytes.empty()) {
        *out << " (" << command.bytes.size() << " bytes) [";
        const size_t shown = command.bytes.size() > 96 ? 96 : command.bytes.size();
        for (uint8_t byte : std::vector<uint8_t>(command.bytes.begin(), command.bytes.begin() + shown))
            *out << (byte >= 32 && byte < 127 ? std::string(1, static_cast<char>(byte)) : "\\" + std::to_string(byte));
        *out << (shown < command.bytes.size() ? "...]" : "]");
    }
}

}  // namespace skinthunder::test
