/*
 * Runs the audio thread and the main-thread side that feeds it. The main thread pushes note,
 * repeat and transport Requests into requests_, and the routed controller edits arrive in edits_.
 * Each block the audio thread drains both, turns notes into BlockEvents with sample offsets, sorts
 * them into the instance's event list, processes the block and sleeps to an absolute monotonic
 * deadline. stop joins the thread before the main thread touches the audio-thread state.
 */
#include "tools/vst3host/LiveAudio.h"

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace skinthunder::vst3host {

using namespace Steinberg;

namespace {

constexpr std::int64_t kNanosPerSecond = 1000000000;
constexpr std::int64_t kLateLimitNanos = 200000000;  // 200 ms

std::int64_t monotonicNanos() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * kNanosPerSecond + now.tv_nsec;
}

void sleepUntil(std::int64_t nanos) {
    timespec until{};
    until.tv_sec = static_cast<time_t>(nanos / kNanosPerSecond);
    until.tv_nsec = static_cast<long>(nanos % kNanosPerSecond);
    // With TIMER_ABSTIME a retry after an interruption sleeps to the same instant rather than for
    // a fresh interval.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
    }
}

bool validNote(int note, int velocity) {
    // Velocity 0 is rejected, so a note-on can never carry velocity 0.
    return note >= 0 && note <= 127 && velocity >= 1 && velocity <= 127;
}

}  // namespace

LiveAudio::LiveAudio(PluginInstance& instance) : instance_(instance) {}

LiveAudio::~LiveAudio() {
    stop();
}

std::int64_t LiveAudio::samplesOf(double milliseconds) const {
    // Rounds to the nearest sample with a floor of 1: at 48000 Hz, 100 ms gives 4800 samples and
    // 0.001 ms gives 1.
    return std::max<std::int64_t>(1, std::llround(milliseconds * instance_.config().sampleRate / 1000.0));
}

bool LiveAudio::start(std::string& error) {
    // A second start leaves the running thread and its edit routing as they are.
    if (isRunning())
        return true;
    if (!instance_.isPrepared()) {
        error = "the instance is not prepared for processing";
        return false;
    }
    // Cleared before the thread exists, so the flag from a previous stop cannot end the new thread
    // at once.
    stopping_.store(false);
    // Installed before the thread starts so no edit is missed; a full ring counts the edit as
    // dropped instead of waiting.
    instance_.routeEdits([this](Vst::ParamID id, Vst::ParamValue value) {
        if (!edits_.push({id, value}))
            droppedEdits_.fetch_add(1, std::memory_order_relaxed);
    });
    thread_ = std::thread([this] { run(); });
    pthread_setname_np(thread_.native_handle(), "host audio");
    return true;
}

void LiveAudio::stop() {
    if (!isRunning())
        return;
    // Pairs with the acquire load in run: the thread finishes its current block, then leaves the
    // loop.
    stopping_.store(true, std::memory_order_release);
    thread_.join();
    // The callback is removed only after the join, so from here on only this thread reads edits_.
    instance_.routeEdits(nullptr);
    // What the thread did not take yet goes to the next block on this thread.
    takeEdits();
    // Every held note gets a note-off at offset 0 in the next block processed on this thread.
    for (std::size_t i = 0; i < heldCount_; ++i)
        instance_.inputEvents().addNoteOff(0, held_[i].note);
    heldCount_ = 0;
    repeat_ = Request();  // a later start repeats nothing until asked
}

bool LiveAudio::playNote(int note, int velocity, double lengthMs) {
    if (!validNote(note, velocity) || !(lengthMs > 0.0))
        return false;
    Request request;
    request.kind = Request::Kind::note;
    request.note = static_cast<std::int16_t>(note);
    // Velocity is scaled to 0..1: 127 gives 1.0 and 64 gives about 0.504.
    request.velocity = static_cast<float>(velocity) / 127.0f;
    request.lengthSamples = samplesOf(lengthMs);
    return requests_.push(request);
}

bool LiveAudio::repeatNote(double periodMs, int note, int velocity, double lengthMs) {
    Request request;
    request.kind = Request::Kind::repeat;
    // A period of 0 or less pushes a repeat request with periodSamples 0, which stops repetition;
    // the note values are not checked then.
    if (periodMs > 0.0) {
        if (!validNote(note, velocity) || !(lengthMs > 0.0))
            return false;
        request.note = static_cast<std::int16_t>(note);
        request.velocity = static_cast<float>(velocity) / 127.0f;
        request.lengthSamples = samplesOf(lengthMs);
        request.periodSamples = samplesOf(periodMs);
    }
    return requests_.push(request);
}

bool LiveAudio::setTransportPlaying(bool playing) {
    Request request;
    request.kind = Request::Kind::transport;
    request.playing = playing;
    return requests_.push(request);
}

bool LiveAudio::waitBlocks(std::uint64_t count, double timeoutMs) const {
    // Counts from the blocks finished at the time of the call.
    const std::uint64_t target = blocks() + count;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::microseconds(std::llround(timeoutMs * 1000.0));
    while (blocks() < target) {
        // A stopped thread ends the wait at once instead of waiting out the timeout.
        if (!isRunning() || std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

//--- The audio thread ---------------------------------------------------------------------

void LiveAudio::run() {
    const int32 frames = instance_.config().maxBlockSize;
    // Block length in nanoseconds, e.g. 512 frames at 48000 Hz gives 10666667.
    const auto blockNanos = static_cast<std::int64_t>(std::llround(frames * 1e9 / instance_.config().sampleRate));
    // The first deadline is now, so the first block is processed at once.
    std::int64_t deadline = monotonicNanos();
    while (!stopping_.load(std::memory_order_acquire)) {
        // Edits and requests are taken before placeNotes, so a note requested now lands in this
        // very block.
        takeEdits();
        takeRequests();
        placeNotes(frames);
        if (instance_.process(frames) != kResultOk)
            failed_.fetch_add(1, std::memory_order_relaxed);
        // The observer sees clock_ before it is advanced, so it receives the block's first sample.
        if (observer_)
            observer_(instance_, clock_);
        clock_ += frames;
        blocks_.fetch_add(1, std::memory_order_release);

        // The deadline accumulates from the start rather than from each wake-up, so sleep jitter
        // does not shift the pace.
        deadline += blockNanos;
        const std::int64_t now = monotonicNanos();
        // E.g. 300 ms late: the deadline becomes now, sleepUntil returns at once and no run of
        // catch-up blocks follows.
        if (now - deadline > kLateLimitNanos)
            deadline = now;
        sleepUntil(deadline);
    }
}

void LiveAudio::takeEdits() {
    Edit edit;
    // An edit is popped only once the parameter queues accept it, so a refused edit stays at the
    // head for the next block.
    while (edits_.peek(edit)) {
        // A full set of queues keeps the rest for the next block.
        if (!instance_.inputParameterChanges().addChange(edit.id, 0, edit.value))
            return;
        edits_.pop();
    }
}

void LiveAudio::takeRequests() {
    Request request;
    while (requests_.peek(request)) {
        switch (request.kind) {
            case Request::Kind::note:
                // Stops while fewer than two slots are free: one for the note-on and one for the
                // immediate note-off holdUntil adds when held_ is full.
                if (blockEventCount_ + 1 >= kMaxBlockEvents)
                    return;  // the rest waits for the next block
                addBlockEvent({0, true, request.note, request.velocity});
                holdUntil(request.note, clock_ + request.lengthSamples);
                break;
            case Request::Kind::repeat:
                // Replaces any earlier repetition; setting nextRepeat_ to clock_ puts the first
                // repeated note at offset 0 of this block.
                repeat_ = request;
                nextRepeat_ = clock_;
                break;
            case Request::Kind::transport:
                instance_.transport().playing = request.playing;
                break;
        }
        requests_.pop();
    }
}

void LiveAudio::holdUntil(std::int16_t note, std::int64_t dueSample) {
    // With all 128 slots in use the note-off goes into this block, so the note ends at once.
    if (heldCount_ == held_.size()) {
        // No room to remember it: released with this block instead.
        addBlockEvent({0, false, note, 0.0f});
        return;
    }
    held_[heldCount_++] = {note, dueSample};
}

void LiveAudio::addBlockEvent(const BlockEvent& event) {
    // Events beyond capacity are dropped without notice; the callers keep room before adding.
    if (blockEventCount_ < blockEvents_.size())
        blockEvents_[blockEventCount_++] = event;
}

void LiveAudio::placeNotes(int32 frames) {
    const std::int64_t end = clock_ + frames;
    // Places every repeat that starts inside this block while two slots remain: a period of 100
    // samples in a 512-frame block gives notes at offsets 0, 100, 200, 300, 400 and 500.
    while (repeat_.periodSamples > 0 && nextRepeat_ < end && blockEventCount_ + 2 < kMaxBlockEvents) {
        // A repeat due before this block is clamped to offset 0.
        const auto offset = static_cast<std::int32_t>(std::max<std::int64_t>(0, nextRepeat_ - clock_));
        addBlockEvent({offset, true, repeat_.note, repeat_.velocity});
        holdUntil(repeat_.note, nextRepeat_ + repeat_.lengthSamples);
        nextRepeat_ += repeat_.periodSamples;
    }
    for (std::size_t i = 0; i < heldCount_;) {
        // A due note-off is swapped with the last held entry and i is not advanced, so the moved
        // entry is checked too; a note shorter than the block ends inside it.
        if (held_[i].dueSample < end) {
            const auto offset = static_cast<std::int32_t>(std::max<std::int64_t>(0, held_[i].dueSample - clock_));
            addBlockEvent({offset, false, held_[i].note, 0.0f});
            held_[i] = held_[--heldCount_];
        } else {
            ++i;
        }
    }
    // Events go to the processor in time order; at one sample a release before a new note, so
    // that a repeated note sounds again.
    std::sort(blockEvents_.begin(), blockEvents_.begin() + static_cast<std::ptrdiff_t>(blockEventCount_),
              [](const BlockEvent& a, const BlockEvent& b) {
                  // Orders by offset and, at one offset, puts note-offs before note-ons; equal
                  // pairs compare false both ways, as sort requires.
                  return a.offset != b.offset ? a.offset < b.offset : (!a.on && b.on);
              });
    EventList& events = instance_.inputEvents();
    for (std::size_t i = 0; i < blockEventCount_; ++i) {
        const BlockEvent& e = blockEvents_[i];
        if (e.on)
            events.addNoteOn(e.offset, e.note, e.velocity);
        else
            events.addNoteOff(e.offset, e.note, 0.0f);
    }
    // Cleared so each block starts with no events of its own.
    blockEventCount_ = 0;
}

}  // namespace skinthunder::vst3host
