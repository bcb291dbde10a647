// The test plug-in's editor built with the GUI kit on the VST3 editor view base: what a real
// editor of ours is made of, small enough for tests to reach every part through the host.

#include "tests/platform/vst3/testplugin/TestPluginIds.h"
#include "tests/platform/vst3/testplugin/TestViewRecord.h"

#include "platform/vst3/VSTGUIEditor.h"
#include "platform/vstgui/CCheckBox.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CTextEdit.h"
#include "platform/vstgui/IControlListener.h"

namespace skinthunder::testplugin {

using namespace Steinberg;
using namespace VSTGUI;

namespace {

CRect rectOf (const int (&r)[4])
{
	return CRect (r[0], r[1], r[2], r[3]);
}

class TestKitEditor : public Vst::VSTGUIEditor, public IControlListener, public ITextEditListener
{
public:
	TestKitEditor (Vst::EditController* controller, ViewRecord& record) : VSTGUIEditor (controller), record (record) {}

	bool PLUGIN_API open (void* parent, const PlatformType& type) override
	{
		frame = new CFrame (CRect (0, 0, kKitWidth, kKitHeight), this);
		frame->setBackgroundColor (
		    CColor ((kKitBackground >> 16) & 0xff, (kKitBackground >> 8) & 0xff, kKitBackground & 0xff));
		auto* check = new CCheckBox (rectOf (kKitCheckBox), this);
		check->setBoxFillColor (CColor (255, 255, 255));
		auto* edit = new CTextEdit (rectOf (kKitTextEdit), nullptr, -1, "");
		edit->setTextEditListener (this);
		frame->addView (check);
		frame->addView (edit);
		if (frame->open (parent, type))
			return true;
		frame->forget ();
		frame = nullptr;
		return false;
	}

	void PLUGIN_API close () override
	{
		if (!frame)
			return;
		frame->close ();
		frame = nullptr;
	}

	void valueChanged (CControl*) override { ++record.clicks; }
	void onTextEditPlatformControlLostFocus (CTextEdit* edit) override { record.typed = edit->getText (); }

private:
	ViewRecord& record;
};

}  // namespace

IPlugView* createKitEditor (Vst::EditController* controller, ViewRecord& record)
{
	return new TestKitEditor (controller, record);
}

}  // namespace skinthunder::testplugin
