#pragma once

#include "tools/vst3host/PluginInstance.h"
#include "tools/vst3host/SpscRing.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>

namespace skinthunder::vst3host {

// The audio side of a host, as a sound card drives it: a thread of its own that processes one
// block after another at the pace of real time (blocks of the instance's prepared maximum
// size), while the caller's thread, the main thread, runs the controller, the editor and the
// run loop with the processor's timer. This is the VST3 threading contract: only `process` runs
// on the audio thread, everything else on the main thread, both at once.
//
// The blocks carry silence unless the main thread asks for notes (one now, or one repeated at
// a fixed period, placed at its exact sample) or moves the transport; the controller's
// performed edits reach the next block as parameter changes. These requests travel through
// lock-free queues: the host holds no lock that the audio thread could wait on, so a plug-in
// that races its own threads cannot be shielded by the host.
//
// A block that is late by more than 200 ms (a loaded machine) is not caught up on: the pace
// starts again from then, as after a sound card's dropout.
class LiveAudio {
public:
    explicit LiveAudio(PluginInstance& instance);
    /** Stops the thread first. */
    ~LiveAudio();

    LiveAudio(const LiveAudio&) = delete;
    LiveAudio& operator=(const LiveAudio&) = delete;

    /** Called on the audio thread after each block with the instance (its outputs and process
     *  context hold the block) and the block's first sample; for measurements and tests. It
     *  must neither block nor allocate. Set it before `start`. */
    using BlockObserver = std::function<void(const PluginInstance&, std::int64_t firstSample)>;
    void setBlockObserver(BlockObserver observer) { observer_ = std::move(observer); }

    /** Starts processing on the audio thread; the instance must be prepared. From then on only
     *  that thread calls the instance's `process`, queues, event lists and transport. */
    bool start(std::string& error);
    /** Ends the thread after its current block. Edits still queued go to the instance's next
     *  block, and every note still held gets its note-off there; a repeated note stops. */
    void stop();
    bool isRunning() const { return thread_.joinable(); }

    //--- Main thread
    /** A note now (with the next block), released after `lengthMs`. False when the queue is
     *  full or the values are out of range (note 0..127, velocity 1..127, length above 0). */
    bool playNote(int note, int velocity, double lengthMs);
    /** The note every `periodMs`, from the next block on, each released after `lengthMs`
     *  (replacing an earlier repetition); a period of 0 or less stops repeating. */
    bool repeatNote(double periodMs, int note, int velocity, double lengthMs);
    /** Starts or stops the transport at the next block. */
    bool setTransportPlaying(bool playing);

    /** Blocks processed so far, and those the processor answered with a failure. */
    std::uint64_t blocks() const { return blocks_.load(std::memory_order_acquire); }
    std::uint64_t failedBlocks() const { return failed_.load(std::memory_order_relaxed); }
    /** Edits that found the queue full and were lost. */
    std::uint64_t droppedEdits() const { return droppedEdits_.load(std::memory_order_relaxed); }
    /** Waits (sleeping) until the audio thread has finished `count` more blocks, at most
     *  `timeoutMs`; false on timeout. */
    bool waitBlocks(std::uint64_t count, double timeoutMs) const;

private:
    struct Request {
        enum class Kind : std::uint8_t { note, repeat, transport };
        Kind kind = Kind::note;
        std::int16_t note = 0;
        float velocity = 0.0f;
        std::int64_t lengthSamples = 0;
        std::int64_t periodSamples = 0;  // repeat: 0 stops
        bool playing = false;            // transport
    };
    struct Edit {
        Steinberg::Vst::ParamID id = 0;
        Steinberg::Vst::ParamValue value = 0.0;
    };
    struct NoteOff {
        std::int16_t note;
        std::int64_t dueSample;
    };
    struct BlockEvent {
        std::int32_t offset;
        bool on;
        std::int16_t note;
        float velocity;
    };
    static constexpr std::size_t kMaxHeld = 128;
    static constexpr std::size_t kMaxBlockEvents = 256;

    void run();
    void takeEdits();
    void takeRequests();
    void placeNotes(std::int32_t frames);
    void addBlockEvent(const BlockEvent& event);
    void holdUntil(std::int16_t note, std::int64_t dueSample);
    std::int64_t samplesOf(double milliseconds) const;

    PluginInstance& instance_;
    BlockObserver observer_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint64_t> blocks_{0};
    std::atomic<std::uint64_t> failed_{0};
    std::atomic<std::uint64_t> droppedEdits_{0};
    SpscRing<Request, 256> requests_;
    SpscRing<Edit, 8192> edits_;

    // Audio thread only (and the main thread once the thread has ended).
    std::int64_t clock_ = 0;  // samples processed
    std::array<NoteOff, kMaxHeld> held_{};
    std::size_t heldCount_ = 0;
    Request repeat_;
    std::int64_t nextRepeat_ = 0;
    std::array<BlockEvent, kMaxBlockEvents> blockEvents_{};
    std::size_t blockEventCount_ = 0;
};

}  // namespace skinthunder::vst3host
