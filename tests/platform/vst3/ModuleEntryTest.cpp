// The module entry points linked straight into the test program, with module hooks of the
// test's own: nesting, the hooks' calls and failure, the update handler's life, and the
// module's paths outside a bundle.

#include "platform/vst3/ModuleEntry.h"

#include "base/source/fobject.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>

namespace {

int initCalls = 0;
int deinitCalls = 0;
bool initResult = true;

}  // namespace

bool InitModule ()
{
	++initCalls;
	return initResult;
}

bool DeinitModule ()
{
	++deinitCalls;
	return true;
}

namespace {

using Steinberg::FObject;

class ModuleEntryTest : public ::testing::Test
{
protected:
	// InitModule, DeinitModule and initResult are file-wide globals, so without this reset one
	// test's calls and failure setting would carry into the next test's expectations.
	void SetUp () override
	{
		initCalls = 0;
		deinitCalls = 0;
		initResult = true;
	}
};

// Two entries, then two exits: InitModule is expected only on the first entry and DeinitModule
// only on the last exit, and the update handler stays alive in between. A third exit must then
// fail.
TEST_F (ModuleEntryTest, NestedEntriesRunTheHooksOnceAndKeepTheUpdateHandlerBetweenThem)
{
	// Only the address of handle matters: it is what getModuleHandle is expected to report while
	// the module is entered.
	int handle = 0;
	ASSERT_TRUE (ModuleEntry (&handle));
	ASSERT_TRUE (ModuleEntry (&handle));
	EXPECT_EQ (initCalls, 1);
	EXPECT_EQ (Steinberg::getModuleHandle (), &handle);
	EXPECT_NE (FObject::getUpdateHandler (), nullptr);

	EXPECT_TRUE (ModuleExit ());
	EXPECT_EQ (deinitCalls, 0);
	EXPECT_NE (FObject::getUpdateHandler (), nullptr);
	EXPECT_TRUE (ModuleExit ());
	EXPECT_EQ (deinitCalls, 1);
	EXPECT_EQ (FObject::getUpdateHandler (), nullptr);
	EXPECT_EQ (Steinberg::getModuleHandle (), nullptr);
	EXPECT_FALSE (ModuleExit ()) << "an exit without an entry";

	// InitDll and ExitDll enter and leave the module again after a full exit, so the hooks run a
	// second time and both counters reach 2.
	ASSERT_TRUE (InitDll ());
	EXPECT_EQ (initCalls, 2);
	EXPECT_NE (FObject::getUpdateHandler (), nullptr) << "a new entry brings the update handler back";
	EXPECT_TRUE (ExitDll ());
	EXPECT_EQ (deinitCalls, 2);
}

TEST_F (ModuleEntryTest, FailingInitModuleLeavesTheModuleNotEntered)
{
	initResult = false;
	// With InitModule failing, the entry reports false and the module counts as not entered. No
	// update handler exists, and ModuleExit fails without calling DeinitModule.
	EXPECT_FALSE (ModuleEntry (nullptr));
	EXPECT_EQ (FObject::getUpdateHandler (), nullptr);
	EXPECT_FALSE (ModuleExit ()) << "nothing to exit";
	EXPECT_EQ (deinitCalls, 0);

	initResult = true;
	EXPECT_TRUE (ModuleEntry (nullptr)) << "a later entry runs InitModule again";
	EXPECT_EQ (initCalls, 2);
	EXPECT_TRUE (ModuleExit ());
}

TEST (ModulePathTest, OutsideABundleThereIsNoBundleFolder)
{
	char executable[PATH_MAX] = {};
	// readlink does not add a terminating zero. The buffer starts zeroed and one byte is held
	// back, so the path read stays terminated.
	ASSERT_GT (readlink ("/proc/self/exe", executable, sizeof (executable) - 1), 0);
	// Run straight from the test program, the module path is expected to be the executable itself,
	// with no bundle or resources folder.
	EXPECT_EQ (Steinberg::getModulePath (), std::string (executable));
	EXPECT_EQ (Steinberg::getModuleBundlePath (), "");
	EXPECT_EQ (Steinberg::getModuleResourcesPath (), "");
}

}  // namespace
