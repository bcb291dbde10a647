/*
 * Turns the editor's commands into checked engine operations. handleBinary reads each named
 * payload into one shared local through the has lambda and tests names in a fixed order, so the
 * first name that is present and passes its own checks acts. handleInt tests every integer name,
 * and each present one acts in turn. Replies go out through the sink before either method returns.
 * The dialect decides whether handed-over commands answer Ok or stay Unhandled.
 */
#include "plugin/core/CommandHandler.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "plugin/core/DisplayMessages.h"
#include "plugin/core/ParameterTable.h"

namespace skinthunder {

// The peak scratch block is allocated once here and is overwritten by every later peak request.
CommandHandler::CommandHandler(SkinthunderSynth& synth, MomentaryPresses& momentary, MessageSink& sink, Dialect kind)
    : engine(synth),
      presses(momentary),
      replies(sink),
      dialect(kind),
      peakRequest(std::make_unique<SampleDisplayBlock>()) {}

void CommandHandler::setPresetFileReader(std::function<bool(const std::string&)> reader) {
    presetFileReader = std::move(reader);
}

// Returns false for a payload of the wrong size or with fields out of range, which lets
// handleBinary go on testing later names. Columns must lie in 1..kMaxColumns, and only the
// at-frame form checks step and firstFrame.
bool CommandHandler::handlePeakRequest(const BinaryPayload& payload, bool atFrame) {
    SampleDisplayBlock& request = *peakRequest;
    if (!payload.readExact(request))
        return false;
    if (!isStrip(request.strip) || request.columns < 1 || request.columns > SampleDisplayBlock::kMaxColumns)
        return false;
    // isfinite rejects NaN and infinities before step < 0 is tested, so a NaN step fails here
    // instead of passing both comparisons.
    if (atFrame && (!std::isfinite(request.step) || request.step < 0.0 || request.firstFrame < 0))
        return false;
    const bool computed = atFrame ? engine.computePeaksAt(request) : engine.computePeaks(request);
    // A successful computation always leads to a send attempt that waits for the strips' lock. The
    // send's own result does not change the answer, and nothing is sent when computing fails.
    if (computed)
        sendSampleDisplay(engine, replies, command::kSetSampleData, LockPolicy::Wait);
    return computed;
}

CommandHandler::Answer CommandHandler::handleBinary(const IncomingMessage& message) {
    BinaryPayload payload;
    const auto has = [&](const char* name) { return message.binary(name, payload); };
    StripTextRecord record;
    // stripText decodes the shared payload into record. Each strip-text command below refuses a
    // payload that fails to decode or names no valid strip; kChangeLeftColor only checks the
    // decode.
    const auto stripText = [&] { return StripTextRecord::decode(payload.data, payload.size, record); };
    const bool direct = dialect == Dialect::DirectCalls;

    if (has(command::kNeedUpdateDisplay)) {
        engine.flags.displayDirty = true;
        engine.flags.sampleViewDirty = true;
        return Answer::Ok;
    }
    if (has(command::kImportCustomWav)) {
        if (!stripText() || !isStrip(record.strip))
            return Answer::Refused;
        return answer(engine.loadSampleIntoStrip(record.text, record.strip, record.flag != 0));
    }
    if (has(command::kSelectFolder)) {
        if (!stripText() || !isStrip(record.strip))
            return Answer::Refused;
        engine.setStripFolder(record.text, record.strip);
        return Answer::Ok;
    }
    if (has(command::kChangeStripName)) {
        if (!stripText() || !isStrip(record.strip))
            return Answer::Refused;
        return answer(engine.setStripName(record.text, record.strip));
    }
    if (has(command::kChangeStripColor)) {
        if (!stripText() || !isStrip(record.strip))
            return Answer::Refused;
        engine.storeStripColor(record.strip, record.text);
        return Answer::Ok;
    }
    if (has(command::kChangeLeftColor)) {
        if (!stripText())
            return Answer::Refused;
        engine.storeLeftColor(record.text);
        return Answer::Ok;
    }
    // The peak requests and the random flag act only on their exact sizes; otherwise the
    // later names are tested.
    if (has(command::kProcessPeak) && handlePeakRequest(payload, false))
        return Answer::Ok;
    if (has(command::kProcessPeak2) && handlePeakRequest(payload, true))
        return Answer::Ok;
    if (has(command::kSetIsRandom)) {
        RandomFlagRecord flag{};
        // A payload of another size skips this block and testing continues. A strip out of range
        // is ignored but still answered Ok, and the flag is reduced to 0 or 1.
        if (payload.readExact(flag)) {
            if (isStrip(flag.strip))
                engine.setStripRandom(flag.strip, flag.on != 0 ? 1 : 0);
            return Answer::Ok;
        }
    }
    if (has(command::kSamplePreview))
        return answer(engine.previewFile(decodeText(payload.data, payload.size)));
    if (!direct && has(command::kLoadPreset)) {
        // The size is passed on as int32_t, so an empty payload, or one above INT32_MAX, is
        // refused before the cast.
        if (payload.size == 0 || payload.size > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
            return Answer::Refused;
        return answer(engine.setStateChunk(payload.data, static_cast<int32_t>(payload.size)));
    }
    // Without a preset file reader the && short-circuits to false and the command is refused.
    if (direct && has(command::kLoadPresetFile))
        return answer(presetFileReader && presetFileReader(decodeText(payload.data, payload.size)));
    if (has(command::kSetPresetNameFromPath))
        return answer(engine.setPresetNameFromPath(decodeText(payload.data, payload.size)));
    if (has(command::kChangePresetName)) {
        // Only the first kPresetNameSize bytes are decoded, so a longer payload loses its tail.
        engine.setPresetName(decodeText(payload.data, std::min<size_t>(payload.size, payload::kPresetNameSize)));
        if (direct) {
            // The editor's next idle call delivers the new record.
            engine.flags.displayDirty = true;
            engine.flags.sampleViewDirty = true;
            return Answer::Ok;
        }
        // The Messages dialect sends the new display record at once and then answers Refused.
        sendDisplayRecord(engine, replies, LockPolicy::Wait);
        return Answer::Refused;
    }
    if (has(command::kAssignNote)) {
        NoteAssignment assignment{};
        // A strip of -1 is accepted as well as a valid strip. A payload that fails any check is
        // skipped silently and still gets the dialect's answer.
        if (payload.readExact(assignment) && isNote(assignment.note) &&
            (assignment.strip == -1 || isStrip(assignment.strip))) {
            engine.assignNote(assignment.note, assignment.strip);
            engine.flags.displayDirty = true;
        }
        // The assignment is made, yet the message protocol answers it as refused.
        return direct ? Answer::Ok : Answer::Refused;
    }
    if (has(command::kUpdateNotes)) {
        StepPattern pattern{};
        if (!payload.readExact(pattern) || !isStrip(pattern.strip) || pattern.stepCount < 1 ||
            pattern.stepCount > PatternPlayer::kMaxSteps)
            return Answer::Refused;
        // A strip that no note plays keeps its pattern; the answer is the same.
        engine.setStepPattern(pattern);
        return Answer::Ok;
    }
    if (has(command::kParameterEdit)) {
        ParameterEditRecord edit{};
        // The range test is negated so that a NaN value, for which both comparisons are false, is
        // refused.
        if (!payload.readExact(edit) || !(edit.value >= 0.0 && edit.value <= 1.0))
            return Answer::Refused;
        // Only the parameters a host may leave out of its own edits come this way; the others
        // reach the engine through the host alone, so its automation stays in charge of them.
        const ParameterEntry* entry = ParameterTable::get().find(edit.id);
        // An id the table does not know is refused too.
        if (!entry || (entry->flags & paramflags::kAutomatable))
            return Answer::Refused;
        engine.applyParameterOnMainThread(edit.id, edit.value);
        return Answer::Ok;
    }
    return Answer::Unhandled;
}

// result starts as Unhandled and only handedOver changes it. In the Messages dialect, every
// integer command except removesample therefore returns Unhandled; in DirectCalls, only the
// commands that call handedOver return Ok.
CommandHandler::Answer CommandHandler::handleInt(const IncomingMessage& message) {
    int64_t value = 0;
    const auto has = [&](const char* name) { return message.integer(name, value); };
    // Direct calls answer success for the commands that only hand something over.
    Answer result = Answer::Unhandled;
    const auto handedOver = [&] {
        if (dialect == Dialect::DirectCalls)
            result = Answer::Ok;
    };

    if (has(command::kPlaySound)) {
        presses.pressPad(lowInt32(value));
        handedOver();
    }
    if (has(command::kStopSound)) {
        presses.releasePad(lowInt32(value));
        handedOver();
    }
    if (has(command::kPressMomentary)) {
        // Ids outside 0..param::kCount-1 are dropped but still count as handed over.
        if (value >= 0 && value < param::kCount)
            presses.latchParameterPress(static_cast<int32_t>(value));
        handedOver();
    }
    if (has(command::kWaitForMidi)) {
        if (isStrip(lowInt32(value)))
            engine.startMidiLearn(lowInt32(value));
        handedOver();
    }
    if (has(command::kStopWaitForMidi)) {
        engine.stopMidiLearn();
        handedOver();
    }
    if (has(command::kGetMidiAssign)) {
        // The table is copied into a stack array and sent as kNoteTableSize bytes. The
        // restored-table flag is cleared once the reply has gone out.
        int32_t table[kNoteCount];
        engine.copyNoteTable(table);
        replies.sendBinary(command::kSetMidiAssign, table, payload::kNoteTableSize);
        engine.flags.noteTableRestored = false;
        handedOver();
    }
    // This returns at once with the engine's result, so integer names tested after this one are
    // not acted on in the same message.
    if (has(command::kRemoveSample))
        return answer(engine.removeSample(lowInt32(value)));
    if (has(command::kRandomAll))
        engine.randomizeAll();
    if (has(command::kRandomSample))
        engine.randomizeStrip(lowInt32(value), true);
    if (has(command::kPreviousSample))
        engine.previousSample(lowInt32(value));
    if (has(command::kNextSample))
        engine.nextSample(lowInt32(value));
    if (has(command::kUndoRandom))
        engine.undoRandom();
    if (has(command::kRedoRandom))
        engine.redoRandom();
    if (has(command::kAutoNameStrip))
        engine.autoNameStrips();
    // Strips are renamed with their numbers counted from one: strip 0 becomes "1", strip 1 becomes
    // "2".
    if (has(command::kResetNameStrip))
        for (int32_t strip = 0; strip < kStripCount; ++strip)
            engine.setStripName(std::to_string(strip + 1), strip);
    if (has(command::kGetStepPatterns)) {
        sendStepPatterns(engine, replies);
        handedOver();
    }
    // The index is held only in memory. Because kGetCurrentPresetIndex is tested next, a message
    // carrying both names replies with the newly saved index.
    if (has(command::kSaveCurrentPresetIndex))
        currentPresetIndex = lowInt32(value);
    if (has(command::kGetCurrentPresetIndex))
        replies.sendInt(command::kSendCurrentPresetIndex, currentPresetIndex);
    if (has(command::kGetChunk)) {
        const std::vector<uint8_t> chunk = engine.getStateChunk();
        // A chunk larger than uint32_t can express is not sent at all, and the answer does not
        // reflect this.
        if (chunk.size() <= std::numeric_limits<uint32_t>::max())
            replies.sendBinary(command::kCopyComponentChunk, chunk.data(), static_cast<uint32_t>(chunk.size()));
    }
    return result;
}

}  // namespace skinthunder
