#include "plugin/core/PluginCore.h"

namespace skinthunder {

PluginCore::PluginCore(MessageSink& sink, CommandHandler::Dialect dialect, TimerReports::Options options)
    : synth(std::make_unique<SkinthunderSynth>()),
      handler(std::make_unique<CommandHandler>(*synth, momentary, sink, dialect)),
      timer(std::make_unique<TimerReports>(*synth, transport, sink, options)) {}

void PluginCore::beginBlock(const TransportState* hostTransport, int32_t count) {
    synth->beginBlock();
    if (hostTransport)
        synth->setTransport(*hostTransport);
    synth->followTransport(count);
    const TransportState& current = synth->transport();
    // The play state the sequencers follow is what the timer reports; like them it moves
    // only in blocks that advance the song.
    if (count > 0 && current.projectTimeMusic >= 0.0)
        transport.playing.store(current.playing, std::memory_order_relaxed);
    transport.beats.store(current.projectTimeMusic, std::memory_order_relaxed);
}

void PluginCore::endBlock(int32_t count) {
    synth->endBlock(count);
}

}  // namespace skinthunder
