#include "plugin/core/TimerReports.h"

#include <algorithm>
#include <optional>

#include "plugin/core/DisplayMessages.h"

namespace skinthunder {

TimerReports::TimerReports(SkinthunderSynth& synth, const HostTransportReport& host, MessageSink& out,
                           Options tickOptions)
    : engine(synth),
      transport(host),
      sink(out),
      options(tickOptions),
      scopeRecord(std::make_unique<ScopeDataRecord>()),  // all zero
      audioData(std::make_unique<std::array<int8_t, payload::kScopeSamples>>()) {}

void TimerReports::tick() {
    // Work the audio thread asked for: a random kit, dropped-note reports, a pad preview.
    engine.runMainThreadTasks();

    TimerFlags& flags = engine.flags;
    if (flags.noteEventsPending.exchange(false))
        sendNoteEvents();
    // Restored parameters go before the display record: the editor shows the record with the
    // values it was made from (the selected strip, the pages), not the ones before the restore.
    if (flags.paramsRestored.exchange(false)) {
        for (int32_t id = 0; id < param::kCount; ++id)
            parameterArray[static_cast<size_t>(id)] = engine.parameter(id);
        sink.sendBinary(command::kSyncParam, parameterArray.data(), payload::kParameterArraySize);
    }
    if (flags.stepPatternsRestored.exchange(false))
        sendStepPatterns(engine, sink);
    if (flags.displayDirty.exchange(false)) {
        if (!sendSampleInfo(engine, sink, LockPolicy::SkipIfBusy) ||
            !sendDisplayRecord(engine, sink, LockPolicy::SkipIfBusy))
            flags.displayDirty = true;
    }
    if (flags.sampleViewDirty.exchange(false)) {
        if (!sendSampleInfo(engine, sink, LockPolicy::SkipIfBusy) ||
            !sendSampleDisplay(engine, sink, command::kUpdateSampleDisplay, LockPolicy::SkipIfBusy))
            flags.sampleViewDirty = true;
    }
    if (flags.sequencerStopped.exchange(false) && options.sequencerPlayBar)
        sink.sendFloat(command::kStopSeqPlayBar, 0.0);
    if (flags.transportChanged.exchange(false))
        sink.sendInt(command::kHostPlaying, transport.playing.load(std::memory_order_relaxed) ? 1 : 0);
    sendScopes();
    sendMasterMeter();
    sendPlayHead();
    if (options.sequencerPlayBar && transport.playing.load(std::memory_order_relaxed))
        sink.sendFloat(command::kUpdateSeqPlayBar, transport.beats.load(std::memory_order_relaxed));
}

void TimerReports::sendNoteEvents() {
    // The ring keeps its entries when there is nobody to tell.
    if (!sink.canSend())
        return;
    NoteEvent events[NoteEventRing::kCapacity];
    const int32_t count = engine.takeNoteEvents(events);
    if (count > 0)
        sink.sendBinary(command::kMidiNote, events, static_cast<uint32_t>(count) * payload::kNoteEventSize);
}

void TimerReports::sendScopes() {
    const int32_t master = engine.readScopeRing(-1, audioData->data());
    sink.sendBinary(command::kAudioData, audioData->data(), static_cast<uint32_t>(std::max(0, master)));

    // One record serves the 16 strips; the bytes after a strip's samples must be zero, and only
    // those that earlier samples left behind are cleared again.
    ScopeDataRecord& record = *scopeRecord;
    for (int32_t strip = 0; strip < kStripCount; ++strip) {
        record.strip = strip;
        const int32_t count =
            std::clamp(engine.readScopeRing(strip, record.samples), 0, static_cast<int32_t>(payload::kMaxAudioData));
        if (scopeRecordUsed > count)
            std::fill(record.samples + count, record.samples + scopeRecordUsed, int8_t(0));
        scopeRecordUsed = count;
        record.count = count;
        sink.sendBinary(command::kScopeData, &record, sizeof record);
    }
}

void TimerReports::sendMasterMeter() {
    float peaks[2] = {0.0f, 0.0f};
    engine.takeMasterPeaks(peaks);
    const MasterMeterRecord record{peaks[0], peaks[1]};
    sink.sendBinary(command::kMasterVuMeter, &record, sizeof record);
}

void TimerReports::sendPlayHead() {
    const int32_t strip = engine.selectedStrip();
    const std::optional<double> position = engine.playHeadFraction(strip);
    if (!position)
        return;
    const auto pos = static_cast<float>(engine.parameter(param::kSamplePos + strip));
    const auto zoom = static_cast<float>(engine.parameter(param::kSampleZoom + strip));
    if (zoom != 0.0f)
        sink.sendFloat(command::kPlayHead, (*position - pos) / zoom);
}

}  // namespace skinthunder
