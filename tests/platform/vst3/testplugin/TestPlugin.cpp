// A tiny instrument built on the VST3 layer, for the layer's and the host's tests: one event
// input, two stereo outputs, a sine voice on the first output, a gain parameter kept in the
// component state, a 10 ms timer whose ticks go to the controller and are answered back, and
// an editor view that takes its frame (and so the frame's run loop) and, when attached, shows
// a plain X11 child window that counts clicks, records typed text and asks for resizes. Built
// with SKINTHUNDER_TEST_KIT_EDITOR, the editor is one of the GUI kit instead (TestKitEditor.cpp).

#include "tests/platform/vst3/testplugin/TestPluginIds.h"
#include "tests/platform/vst3/testplugin/TestViewRecord.h"

#include "platform/vst3/AudioEffect.h"
#include "platform/vst3/HostRunLoop.h"
#include "platform/vst3/ModuleEntry.h"
#include "platform/vst3/PluginFactory.h"
#include "platform/vst3/Timer.h"

#include "base/source/fstreamer.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "public.sdk/source/common/pluginview.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace skinthunder::testplugin {

using namespace Steinberg;

namespace {

// Builds an FUID from the four 32-bit words kept in TestPluginIds.
FUID uidOf (const uint32 (&words)[4])
{
	return FUID (words[0], words[1], words[2], words[3]);
}

// The message and its ID are checked for null before comparing, so a message without an ID never
// matches.
bool isMessage (Vst::IMessage* message, const char* id)
{
	return message && message->getMessageID () && std::strcmp (message->getMessageID (), id) == 0;
}

constexpr double kTwoPi = 6.283185307179586;

}  // namespace

// The audio side: renders one sine voice from note events on the first output, takes gain from
// parameter changes or state, and on each timer tick sends the controller the tick count and how
// many answers have come back.
class TestProcessor : public Vst::AudioEffect, public ITimerCallback
{
public:
	// The timer is created here with kTimerIntervalMs; the destructor releases it only if creation
	// returned one.
	TestProcessor ()
	{
		setControllerClass (uidOf (kControllerUid));
		timer = Timer::create (this, kTimerIntervalMs);
	}

	~TestProcessor () override
	{
		if (timer)
			timer->release ();
	}

	// The new object goes out as its IAudioProcessor base, which picks the FUnknown the factory
	// hands to the host.
	static FUnknown* createInstance (void*) { return static_cast<Vst::IAudioProcessor*> (new TestProcessor); }

	tresult PLUGIN_API initialize (FUnknown* context) override
	{
		const tresult result = AudioEffect::initialize (context);
		if (result != kResultOk)
			return result;
		// One event input with 16 channels. The second output is an aux bus with flags 0, so
		// unlike the main bus it is not marked active by default.
		addEventInput (STR16 ("Events"), 16);
		addAudioOutput (STR16 ("Out 1"), Vst::SpeakerArr::kStereo);
		addAudioOutput (STR16 ("Out 2"), Vst::SpeakerArr::kStereo, Vst::kAux, 0);
		return kResultOk;
	}

	tresult PLUGIN_API setActive (TBool state) override
	{
		// Both activating and deactivating silence the voice and reset its phase, so a restart
		// never resumes an old note.
		voiceOn = false;
		phase = 0.0;
		return AudioEffect::setActive (state);
	}

	tresult PLUGIN_API process (Vst::ProcessData& data) override
	{
		// Parameter changes are applied before the output check, so gain follows them even in a
		// call that renders nothing.
		applyParameterChanges (data.inputParameterChanges);
		// Only 32-bit float output is rendered; with no outputs or another sample size the call
		// succeeds and leaves the buffers untouched.
		if (data.numOutputs < 1 || data.symbolicSampleSize != Vst::kSample32)
			return kResultOk;

		Vst::AudioBusBuffers& main = data.outputs[0];
		float* left = main.numChannels > 0 ? main.channelBuffers32[0] : nullptr;
		float* right = main.numChannels > 1 ? main.channelBuffers32[1] : nullptr;
		// Events are handled as the sample index reaches each one's sampleOffset, so a note starts
		// on its own sample. For example, an event at offset 10 is handled just before sample 10
		// is computed. The loop stops at the first event with a later offset.
		const int32 eventCount = data.inputEvents ? data.inputEvents->getEventCount () : 0;
		int32 nextEvent = 0;
		bool sounded = false;
		for (int32 s = 0; s < data.numSamples; ++s)
		{
			Vst::Event event {};
			while (nextEvent < eventCount && data.inputEvents->getEvent (nextEvent, event) == kResultOk &&
			       event.sampleOffset <= s)
			{
				handleEvent (event);
				++nextEvent;
			}
			float value = 0.0f;
			if (voiceOn)
			{
				// Each sample is velocity x gain x sin(phase). The phase is wrapped once a sample,
				// which keeps it within 0..2pi while the increment stays below 2pi.
				value = static_cast<float> (amplitude * gain.load () * std::sin (phase));
				phase += increment;
				if (phase >= kTwoPi)
					phase -= kTwoPi;
				sounded = true;
			}
			if (left)
				left[s] = value;
			if (right)
				right[s] = value;
		}
		// Events whose offset lies at or beyond numSamples are still handled after the loop, so
		// their note-ons and note-offs are not lost.
		for (; nextEvent < eventCount; ++nextEvent)
		{
			Vst::Event event {};
			if (data.inputEvents->getEvent (nextEvent, event) == kResultOk)
				handleEvent (event);
		}
		// When the voice produced no sample in this block, one silence bit is set for each channel
		// of the main bus.
		main.silenceFlags = sounded ? 0 : allChannels (main.numChannels);

		// Every output bus after the first is zeroed and flagged silent.
		for (int32 bus = 1; bus < data.numOutputs; ++bus)
		{
			Vst::AudioBusBuffers& buffers = data.outputs[bus];
			for (int32 c = 0; c < buffers.numChannels; ++c)
				std::memset (buffers.channelBuffers32[c], 0, sizeof (float) * static_cast<size_t> (data.numSamples));
			buffers.silenceFlags = allChannels (buffers.numChannels);
		}
		return kResultOk;
	}

	tresult PLUGIN_API getState (IBStream* state) override
	{
		IBStreamer streamer (state, kLittleEndian);
		// The gain is written as one little-endian double; TestController::setComponentState reads
		// that same value.
		return state && streamer.writeDouble (gain.load ()) ? kResultOk : kResultFalse;
	}

	tresult PLUGIN_API setState (IBStream* state) override
	{
		IBStreamer streamer (state, kLittleEndian);
		double value = 0.0;
		// A missing stream, a short read or a value outside 0..1 is refused and leaves gain
		// unchanged.
		if (!state || !streamer.readDouble (value) || value < 0.0 || value > 1.0)
			return kResultFalse;
		gain.store (value);
		return kResultOk;
	}

	tresult PLUGIN_API notify (Vst::IMessage* message) override
	{
		// Answers from the controller are counted here and reported in the next tick message.
		if (isMessage (message, kTickAckMessage))
		{
			++acknowledged;
			return kResultOk;
		}
		return AudioEffect::notify (message);
	}

	// A tick is counted even when no message can be allocated; it then goes unreported until the
	// next tick's count.
	void onTimer (Timer*) override
	{
		++ticks;
		IPtr<Vst::IMessage> message = owned (allocateMessage ());
		if (!message)
			return;
		message->setMessageID (kTickMessage);
		message->getAttributes ()->setInt ("count", ticks);
		message->getAttributes ()->setInt ("acks", acknowledged);
		sendMessage (message);
	}

private:
	static uint64 allChannels (int32 channels)
	{
		// Bit mask for a channel count. For example, 2 channels give 0b11 = 3 and 0 channels give
		// 0. 64 or more give all bits, which avoids a 64-bit shift.
		return channels >= 64 ? ~uint64 (0) : (uint64 (1) << channels) - 1;
	}

	void applyParameterChanges (Vst::IParameterChanges* changes)
	{
		if (!changes)
			return;
		for (int32 i = 0; i < changes->getParameterCount (); ++i)
		{
			Vst::IParamValueQueue* queue = changes->getParameterData (i);
			int32 offset = 0;
			Vst::ParamValue value = 0.0;
			// Only the last point of the gain queue is used, so the block takes its final value
			// with no ramp.
			if (queue && queue->getParameterId () == kGainId && queue->getPointCount () > 0 &&
			    queue->getPoint (queue->getPointCount () - 1, offset, value) == kResultOk)
				gain.store (value);
		}
	}

	void handleEvent (const Vst::Event& event)
	{
		// A note-on with velocity 0 falls to the second branch. That note-on, or a note-off, stops
		// the voice only when its pitch matches the sounding one; other pitches are ignored.
		if (event.type == Vst::Event::kNoteOnEvent && event.noteOn.velocity > 0.0f)
		{
			voiceOn = true;
			pitch = event.noteOn.pitch;
			amplitude = event.noteOn.velocity;
			phase = 0.0;
			// Frequency is 440 x 2^((pitch - 69) / 12). For example, pitch 81 gives 880 Hz, which
			// at 44100 Hz is an increment of 2pi x 880 / 44100, about 0.1254 rad per sample.
			increment = kTwoPi * 440.0 * std::pow (2.0, (pitch - 69) / 12.0) / processSetup.sampleRate;
		}
		else if ((event.type == Vst::Event::kNoteOffEvent && event.noteOff.pitch == pitch) ||
		         (event.type == Vst::Event::kNoteOnEvent && event.noteOn.pitch == pitch))
		{
			voiceOn = false;
		}
	}

	Timer* timer = nullptr;
	int64 ticks = 0;
	int64 acknowledged = 0;
	// Atomic because setState and process both use it, and hosts may call them on different
	// threads.
	std::atomic<double> gain {kDefaultGain};
	bool voiceOn = false;
	// -1 until the first note-on, so no note-off can match before then.
	int16 pitch = -1;
	double amplitude = 0.0;
	double phase = 0.0;
	double increment = 0.0;
};

// Appends the character of a keysym to UTF-8 text: Latin-1 keysyms are their own code points,
// the others that carry a character are 0x1000000 + code point.
void appendKeysym (std::string& text, KeySym keysym)
{
	uint32 c = 0;
	// Keysyms without a character, such as function keys, are dropped. For example, 0xe9 gives
	// U+00E9, and 0x10020ac gives U+20AC.
	if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff))
		c = static_cast<uint32> (keysym);
	else if (keysym >= 0x1000100 && keysym <= 0x110ffff)
		c = static_cast<uint32> (keysym - 0x1000000);
	else
		return;
	// Standard UTF-8 by code point size. For example, U+00E9 becomes C3 A9, and U+20AC becomes E2
	// 82 AC.
	if (c < 0x80)
		text += static_cast<char> (c);
	else if (c < 0x800)
		text += {static_cast<char> (0xc0 | c >> 6), static_cast<char> (0x80 | (c & 0x3f))};
	else if (c < 0x10000)
		text += {static_cast<char> (0xe0 | c >> 12), static_cast<char> (0x80 | (c >> 6 & 0x3f)),
		         static_cast<char> (0x80 | (c & 0x3f))};
	else
		text += {static_cast<char> (0xf0 | c >> 18), static_cast<char> (0x80 | (c >> 12 & 0x3f)),
		         static_cast<char> (0x80 | (c >> 6 & 0x3f)), static_cast<char> (0x80 | (c & 0x3f))};
}

// Takes the host's frame, and with it the frame's run loop, as an editor does. Attached to an
// X11 parent it shows a child window of its own connection, served through the host's run
// loop: filled with kViewColours[clicks % 3], a left click counts, a key types its character,
// and "+" asks the host for a window kViewGrowth pixels larger each way.
class TestView : public CPluginView, public Linux::IEventHandler
{
public:
	explicit TestView (ViewRecord& record) : record (record)
	{
		// The view starts at kViewWidth x kViewHeight; attached creates the child window at
		// whatever rect then holds.
		setRect (ViewRect (0, 0, kViewWidth, kViewHeight));
	}

	~TestView () override { closeWindow (); }

	tresult PLUGIN_API isPlatformTypeSupported (FIDString type) override
	{
		return type && std::strcmp (type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
	}

	tresult PLUGIN_API setFrame (IPlugFrame* frame) override
	{
		// Each new frame, null included, is passed to runLoopOffer before the base stores it.
		runLoopOffer.offer (frame);
		return CPluginView::setFrame (frame);
	}

	tresult PLUGIN_API attached (void* parent, FIDString type) override
	{
		// Refused when already attached (a display is open), without a parent or for a type other
		// than X11. Each attach opens an X connection of its own.
		if (display || !parent || isPlatformTypeSupported (type) != kResultTrue)
			return kResultFalse;
		display = XOpenDisplay (nullptr);
		if (!display)
			return kResultFalse;
		// The parent arrives as an X window id carried in the pointer value.
		const Window parentWindow = static_cast<Window> (reinterpret_cast<std::uintptr_t> (parent));
		window = XCreateSimpleWindow (display, parentWindow, 0, 0, static_cast<unsigned> (rect.getWidth ()),
		                              static_cast<unsigned> (rect.getHeight ()), 0, 0, kViewColours[0]);
		XSelectInput (display, window, ExposureMask | ButtonPressMask | KeyPressMask);
		XMapWindow (display, window);
		XFlush (display);
		// The connection's descriptor is registered on the host's run loop, so onFDIsSet runs when
		// this connection has input.
		addHostRunLoopEventHandler (this, ConnectionNumber (display));
		return CPluginView::attached (parent, type);
	}

	// The window and connection are closed before the base handles the removal.
	tresult PLUGIN_API removed () override
	{
		closeWindow ();
		return CPluginView::removed ();
	}

	tresult PLUGIN_API onSize (ViewRect* newSize) override
	{
		if (!newSize)
			return kInvalidArgument;
		// The size is kept even when detached, so a later attach creates the window at it.
		rect = *newSize;
		if (display)
		{
			XResizeWindow (display, window, static_cast<unsigned> (rect.getWidth ()),
			               static_cast<unsigned> (rect.getHeight ()));
			paint ();
		}
		return kResultTrue;
	}

	void PLUGIN_API onFDIsSet (Linux::FileDescriptor) override
	{
		// Drains every queued event in one call, because Xlib may already hold events read from
		// the socket that would not make the descriptor readable again.
		while (display && XPending (display))
		{
			XEvent event;
			XNextEvent (display, &event);
			// Of a run of Expose events, only the last (count 0) repaints.
			if (event.type == Expose && event.xexpose.count == 0)
			{
				paint ();
			}
			else if (event.type == ButtonPress && event.xbutton.button == Button1)
			{
				// Each left click counts and repaints, which moves the fill to the next of the
				// three colours.
				++record.clicks;
				paint ();
			}
			else if (event.type == KeyPress)
			{
				char buffer[8];
				KeySym keysym = NoSymbol;
				XLookupString (&event.xkey, buffer, sizeof (buffer), &keysym, nullptr);
				// "+" asks the frame for a window kViewGrowth pixels larger each way; without a
				// frame it is treated like any other key.
				if (keysym == XK_plus && plugFrame)
				{
					ViewRect bigger (0, 0, rect.getWidth () + kViewGrowth, rect.getHeight () + kViewGrowth);
					plugFrame->resizeView (this, &bigger);
				}
				else
				{
					appendKeysym (record.typed, keysym);
				}
			}
			else if (event.type == MappingNotify)
			{
				// Refreshes the keyboard mapping so XLookupString follows the current keymap.
				XRefreshKeyboardMapping (&event.xmapping);
			}
		}
	}

	// Adds IEventHandler to the interfaces the view answers for, on top of CPluginView's.
	OBJ_METHODS (TestView, CPluginView)
	DEFINE_INTERFACES
		DEF_INTERFACE (Linux::IEventHandler)
	END_DEFINE_INTERFACES (CPluginView)
	REFCOUNT_METHODS (CPluginView)

private:
	void paint ()
	{
		// The fill cycles with clicks; for example, 4 clicks select kViewColours[1].
		XSetWindowBackground (display, window, kViewColours[record.clicks % 3]);
		XClearWindow (display, window);
		XFlush (display);
	}

	void closeWindow ()
	{
		// Returns at once when not attached, so removed and the destructor can both call it.
		if (!display)
			return;
		// The handler leaves the run loop before the connection closes, so the loop is never left
		// watching a closed descriptor.
		removeHostRunLoopEventHandler (this);
		XDestroyWindow (display, window);
		XCloseDisplay (display);
		display = nullptr;
		window = 0;
	}

	ViewRecord& record;
	HostRunLoopOffer runLoopOffer;
	Display* display = nullptr;
	Window window = 0;
};

// Counts the change notifications of the parameter it watches; they arrive only through the
// module's update handler.
class ParameterWatcher : public FObject
{
public:
	void PLUGIN_API update (FUnknown*, int32 message) override
	{
		// Counts only kChanged notifications.
		if (message == IDependent::kChanged)
			++changes;
	}
	int64 changes = 0;
};

// The edit side: owns the Gain parameter and its watcher, answers each tick message, turns a
// kEditGainMessage into a host edit, and reports its counters, the module's resources path and the
// view's record through getState.
class TestController : public Vst::HostRunLoopClient<Vst::EditController>
{
public:
	using Base = Vst::HostRunLoopClient<Vst::EditController>;

	static FUnknown* createInstance (void*) { return static_cast<Vst::IEditController*> (new TestController); }

	tresult PLUGIN_API initialize (FUnknown* context) override
	{
		const tresult result = Base::initialize (context);
		if (result != kResultOk)
			return result;
		// Gain ranges 0..1, starts at kDefaultGain and can be automated.
		Vst::Parameter* gain = parameters.addParameter (STR16 ("Gain"), nullptr, 0, kDefaultGain,
		                                                Vst::ParameterInfo::kCanAutomate, kGainId);
		// The watcher is registered here and removed in terminate before the base terminates.
		gain->addDependent (watcher);
		return kResultOk;
	}

	tresult PLUGIN_API terminate () override
	{
		if (Vst::Parameter* gain = getParameterObject (kGainId))
			gain->removeDependent (watcher);
		return Base::terminate ();
	}

	tresult PLUGIN_API setComponentState (IBStream* state) override
	{
		IBStreamer streamer (state, kLittleEndian);
		double value = 0.0;
		if (!state || !streamer.readDouble (value))
			return kResultFalse;
		// Reads the double written by TestProcessor::getState; unlike the processor, no range
		// check is made before setting the parameter.
		return setParamNormalized (kGainId, value);
	}

	tresult PLUGIN_API getState (IBStream* state) override
	{
		if (!state)
			return kResultFalse;
		IBStreamer streamer (state, kLittleEndian);
		const std::string resources = getModuleResourcesPath ();
		// Layout, little-endian: four int64 counters, an int32 length and the bytes of the
		// resources path, int64 clicks, then an int32 length and the typed text. Each raw write
		// must return its full length. setState reads back only the first three counters.
		const bool written = streamer.writeInt64 (ticksReceived) && streamer.writeInt64 (lastTickCount) &&
		                     streamer.writeInt64 (lastAckCount) && streamer.writeInt64 (watcher->changes) &&
		                     streamer.writeInt32 (static_cast<int32> (resources.size ())) &&
		                     streamer.writeRaw (resources.data (), static_cast<int32> (resources.size ())) ==
		                         static_cast<int32> (resources.size ()) &&
		                     streamer.writeInt64 (viewRecord.clicks) &&
		                     streamer.writeInt32 (static_cast<int32> (viewRecord.typed.size ())) &&
		                     streamer.writeRaw (viewRecord.typed.data (), static_cast<int32> (viewRecord.typed.size ())) ==
		                         static_cast<int32> (viewRecord.typed.size ());
		return written ? kResultOk : kResultFalse;
	}

	tresult PLUGIN_API setState (IBStream* state) override
	{
		IBStreamer streamer (state, kLittleEndian);
		int64 received = 0, count = 0, acks = 0;
		if (!state || !streamer.readInt64 (received) || !streamer.readInt64 (count) || !streamer.readInt64 (acks))
			return kResultFalse;
		ticksReceived = received;
		lastTickCount = count;
		lastAckCount = acks;
		return kResultOk;
	}

	tresult PLUGIN_API notify (Vst::IMessage* message) override
	{
		if (isMessage (message, kTickMessage))
		{
			++ticksReceived;
			// Each tick message overwrites the last seen tick count and ack count, and is answered
			// with a tick-ack.
			message->getAttributes ()->getInt ("count", lastTickCount);
			message->getAttributes ()->getInt ("acks", lastAckCount);
			IPtr<Vst::IMessage> answer = owned (allocateMessage ());
			if (!answer)
				return kResultFalse;
			answer->setMessageID (kTickAckMessage);
			return sendMessage (answer);
		}
		if (isMessage (message, kEditGainMessage))
		{
			double value = 0.0;
			if (message->getAttributes ()->getFloat ("value", value) != kResultOk)
				return kResultFalse;
			// The begin, perform and end calls bracket the change as one edit. performEdit sends
			// the value the parameter holds after setParamNormalized, not the raw value from the
			// message.
			beginEdit (kGainId);
			setParamNormalized (kGainId, value);
			performEdit (kGainId, getParamNormalized (kGainId));
			endEdit (kGainId);
			return kResultOk;
		}
		return Base::notify (message);
	}

	IPlugView* PLUGIN_API createView (FIDString name) override
	{
		// Only the editor view type gets a view; any other name, or null, gets none. The build
		// flag chooses the kit editor or TestView.
		if (name && std::strcmp (name, Vst::ViewType::kEditor) == 0)
		{
#ifdef SKINTHUNDER_TEST_KIT_EDITOR
			return createKitEditor (this, viewRecord);
#else
			return new TestView (viewRecord);
#endif
		}
		return nullptr;
	}

private:
	int64 ticksReceived = 0;
	int64 lastTickCount = 0;
	int64 lastAckCount = 0;
	ViewRecord viewRecord;
	IPtr<ParameterWatcher> watcher = owned (new ParameterWatcher);
};

}  // namespace skinthunder::testplugin

using skinthunder::testplugin::kControllerUid;
using skinthunder::testplugin::kProcessorUid;

// Registers the processor and the controller as two classes, each allowing many instances.
BEGIN_FACTORY_DEF (skinthunder::testplugin::kVendor, "https://tests.skinthunder.invalid",
                   "mailto:tests@skinthunder.invalid")
	DEF_CLASS2 (INLINE_UID (kProcessorUid[0], kProcessorUid[1], kProcessorUid[2], kProcessorUid[3]),
	            PClassInfo::kManyInstances, kVstAudioEffectClass, skinthunder::testplugin::kProcessorName,
	            Vst::kDistributable, skinthunder::testplugin::kSubCategories, skinthunder::testplugin::kVersion,
	            kVstVersionString, skinthunder::testplugin::TestProcessor::createInstance)
	DEF_CLASS2 (INLINE_UID (kControllerUid[0], kControllerUid[1], kControllerUid[2], kControllerUid[3]),
	            PClassInfo::kManyInstances, kVstComponentControllerClass, skinthunder::testplugin::kControllerName, 0,
	            "", skinthunder::testplugin::kVersion, kVstVersionString,
	            skinthunder::testplugin::TestController::createInstance)
END_FACTORY
