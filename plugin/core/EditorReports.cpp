/*
 * Decodes the processor's reports for the editor. handleBinary tests each report name in turn and
 * returns at the first present one. Fixed-size payloads are checked against their sizes before any
 * editor call, and the editor pointer is tested again after each call, because a call may re-enter
 * and detach it. handleInt and handleFloat act on every present name. Parameter values go to the
 * ParameterSync given at construction, whether or not an editor is attached.
 */
#include "plugin/core/EditorReports.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace skinthunder {

namespace {

int32_t readInt32(const uint8_t* bytes) {
    int32_t value;
    // memcpy reads the field without requiring the payload bytes to be aligned for int32_t.
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

// "setsampleinfodata": the sample path, a zero byte, the folder, a zero byte. Each text ends
// at its zero byte or at the end of the payload.
void decodeSampleInfo(const uint8_t* data, size_t size, std::string& path, std::string& folder) {
    path = decodeText(data, size);
    // Example: a 4-byte payload 'a', 0, 'b', 0 gives path "a", next 2 and folder "b". A path with
    // no zero byte fills the payload, so next exceeds size and the folder is empty.
    const size_t next = path.size() + 1;
    folder = next < size ? decodeText(data + next, size - next) : std::string();
}

}  // namespace

EditorReports::EditorReports(ParameterSync& sync) : parameters(sync) {}

EditorReports::Answer EditorReports::handleBinary(const IncomingMessage& message) {
    BinaryPayload p;

    if (message.binary(command::kMidiNote, p)) {
        // Only whole events are counted; trailing bytes of a partial event are ignored. The loop
        // also stops as soon as the editor is no longer open.
        const size_t count = p.size / payload::kNoteEventSize;
        for (size_t i = 0; i < count && open(); ++i) {
            NoteEvent event;
            std::memcpy(&event, p.data + i * payload::kNoteEventSize, sizeof(event));
            if (!isNote(event.note))
                continue;
            if (event.kind == kNoteOnEvent) {
                // open() in the loop condition guarantees editor here. After onMidiNote it is
                // tested again, since that call may re-enter and detach it.
                editor->onMidiNote(144, event.note);
                if (editor)
                    editor->setNoteLit(event.note, true);
            } else if (event.kind == kNoteOffEvent) {
                // A note-off whose note maps to no strip only unlights the note.
                const int32_t strip = editor->noteTableEntry(event.note);
                if (isStrip(strip))
                    editor->setPadValue(strip, 0.0f);
                if (editor)
                    editor->setNoteLit(event.note, false);
            }
        }
        return Answer::Ok;
    }

    if (message.binary(command::kSetMidiAssign, p)) {
        PluginToEditor::NoteTable table{};
        // A short payload fills only its own bytes and the rest of the table stays zero; a longer
        // one is cut to kNoteTableSize.
        if (p.size > 0)
            std::memcpy(table.data(), p.data, std::min<size_t>(p.size, payload::kNoteTableSize));
        if (editor)
            editor->setMidiAssignTable(table);
        return Answer::Refused;
    }

    if (message.binary(command::kSetStepPatterns, p)) {
        if (p.size != payload::kStepPatternsSize)
            return Answer::Refused;
        for (int32_t strip = 0; strip < kStripCount && editor; ++strip) {
            StepPattern pattern{};
            // Each pattern is read at strip * kStepPatternSize. It is applied only if it names its
            // own slot's strip and has a step count in 1..kMaxSteps; other slots are skipped.
            std::memcpy(&pattern, p.data + strip * payload::kStepPatternSize, payload::kStepPatternSize);
            if (pattern.strip == strip && pattern.stepCount >= 1 && pattern.stepCount <= PatternPlayer::kMaxSteps)
                editor->setSequencerSteps(pattern);
        }
        return Answer::Ok;
    }

    if (message.binary(command::kSetSampleData, p)) {
        if (p.size != payload::kSampleDisplayBlockSize)
            return Answer::Refused;
        if (editor)
            std::memcpy(&editor->sampleDisplayBlock(), p.data, payload::kSampleDisplayBlockSize);
        return Answer::Ok;
    }

    if (message.binary(command::kSetSampleInfoData, p)) {
        if (p.size == 0)
            return Answer::Refused;
        if (editor) {
            std::string path;
            std::string folder;
            decodeSampleInfo(p.data, p.size, path, folder);
            editor->setSampleInfo(path, folder);
        }
        return Answer::Ok;
    }

    if (message.binary(command::kUpdateDisplay, p)) {
        DisplayRecord record;
        if (!p.readExact(record))
            return Answer::Refused;
        if (open())
            editor->refreshStripPage(record);
        return Answer::Ok;
    }

    if (message.binary(command::kUpdateSampleDisplay, p)) {
        if (p.size != payload::kSampleDisplayBlockSize)
            return Answer::Refused;
        if (open()) {
            std::memcpy(&editor->sampleDisplayBlock(), p.data, payload::kSampleDisplayBlockSize);
            editor->redrawWaveformDisplay();
            if (editor)
                editor->updateLoopHandles();
            if (editor)
                editor->redrawStatusBar();
        }
        return Answer::Ok;
    }

    if (message.binary(command::kAudioData, p)) {
        if (open()) {
            // A longer block than the scope holds is cut to its size.
            const auto count = static_cast<int32_t>(std::min<size_t>(p.size, payload::kScopeSamples));
            editor->addMasterScopeData(reinterpret_cast<const int8_t*>(p.data), count);
        }
        return Answer::Ok;
    }

    if (message.binary(command::kScopeData, p)) {
        if (p.size != sizeof(ScopeDataRecord))
            return Answer::Refused;
        if (open()) {
            // A record for a strip that does not exist, or with a negative count, is dropped;
            // a count beyond the record's samples is cut to them.
            const int32_t strip = readInt32(p.data + offsetof(ScopeDataRecord, strip));
            const int32_t count = readInt32(p.data + offsetof(ScopeDataRecord, count));
            if (isStrip(strip) && count >= 0) {
                const auto* samples = reinterpret_cast<const int8_t*>(p.data + offsetof(ScopeDataRecord, samples));
                editor->addStripScopeData(strip, samples,
                                          std::min(count, static_cast<int32_t>(payload::kScopeSamples)));
            }
        }
        return Answer::Ok;
    }

    if (message.binary(command::kMasterVuMeter, p)) {
        MasterMeterRecord peaks;
        if (!p.readExact(peaks))
            return Answer::Refused;
        if (open() && editor->hasMasterMeters()) {
            editor->showMasterMeterPeak(0, peaks.left);
            if (editor)
                editor->showMasterMeterPeak(1, peaks.right);
        }
        return Answer::Ok;
    }

    if (message.binary(command::kCopyComponentChunk, p)) {
        if (editor)
            editor->setComponentStateCopy(p.data, p.size);
        return Answer::Ok;
    }

    if (message.binary(command::kSyncParam, p)) {
        if (p.size != payload::kParameterArraySize)
            return Answer::Refused;
        double values[param::kCount];
        // The values are copied into an aligned local array before syncing, and this report acts
        // even with no editor attached.
        std::memcpy(values, p.data, payload::kParameterArraySize);
        parameters.syncParameters(values);
        return Answer::Ok;
    }

    return Answer::Unhandled;
}

void EditorReports::handleInt(const IncomingMessage& message) {
    int64_t value = 0;
    if (message.integer(command::kHostPlaying, value) && editor)
        editor->setHostPlaying(value != 0);
    if (message.integer(command::kSendCurrentPresetIndex, value) && editor)
        editor->setCurrentPresetIndex(lowInt32(value));
}

void EditorReports::handleFloat(const IncomingMessage& message) {
    double value = 0.0;
    if (message.floating(command::kPlayHead, value) && editor) {
        // The editor is updated only when the position differs from its current one.
        if (value != editor->playHeadPosition())
            editor->setPlayHeadPosition(value);
    }
    if (message.floating(command::kUpdateSeqPlayBar, value)) {
        for (int32_t strip = 0; strip < kStripCount && open(); ++strip) {
            const int32_t steps = editor->sequencerStepCount(strip);
            if (steps <= 0)
                continue;
            // Step counts are powers of two, so the mask wraps the step into the pattern.
            const double position = std::floor(static_cast<double>(steps / 4) * value);
            if (!(std::fabs(position) < 9.0e15))
                continue;  // not a position (NaN or far out of range)
            const auto step = static_cast<int32_t>(static_cast<int64_t>(position) & (steps - 1));
            // The editor is called only when a strip's step changes.
            if (step != editor->sequencerPlayStep(strip))
                editor->setSequencerPlayStep(strip, step);
        }
    }
    if (message.floating(command::kStopSeqPlayBar, value)) {
        // Every strip gets -1 here, whatever its pattern, as long as an editor is attached.
        for (int32_t strip = 0; strip < kStripCount && editor; ++strip)
            editor->setSequencerPlayStep(strip, -1);
    }
}

}  // namespace skinthunder
