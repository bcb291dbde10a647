// The command-line host: renders the test bundle to WAV files and fails clearly.

#include "tests/platform/vst3/testplugin/TestPluginIds.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct CliRun
{
	int exitCode;
	std::string output;
};

// Wraps text in single quotes for the shell and turns each embedded quote into '\'' (close,
// escaped quote, reopen), so it's becomes 'it'\''s' and reaches the program as a single argument.
std::string quoted (const std::string& text)
{
	std::string result = "'";
	for (char c : text)
		result += c == '\'' ? std::string ("'\\''") : std::string (1, c);
	return result + "'";
}

CliRun runCli (const std::string& arguments)
{
	// 2>&1 sends error messages into the same pipe, so they appear in output.
	const std::string command = quoted (SKINTHUNDER_VST3HOST_CLI) + " " + arguments + " 2>&1";
	FILE* pipe = popen (command.c_str (), "r");
	if (!pipe)
		return {-1, "cannot start " + command};
	std::string output;
	char buffer[256];
	while (fgets (buffer, sizeof (buffer), pipe))
		output += buffer;
	const int status = pclose (pipe);
	// A program ended by a signal has no exit status, so it is reported as -1.
	return {WIFEXITED (status) ? WEXITSTATUS (status) : -1, output};
}

struct Wav
{
	int channels = 0;
	int rate = 0;
	int format = 0;
	std::vector<float> samples;  // interleaved
};

// Reads every frame as interleaved floats; when the file cannot be opened it returns false and
// leaves wav unchanged.
bool readWav (const std::string& path, Wav& wav)
{
	SF_INFO info {};
	SNDFILE* file = sf_open (path.c_str (), SFM_READ, &info);
	if (!file)
		return false;
	wav.channels = info.channels;
	wav.rate = info.samplerate;
	wav.format = info.format;
	wav.samples.resize (static_cast<size_t> (info.frames * info.channels));
	sf_readf_float (file, wav.samples.data (), info.frames);
	sf_close (file);
	return true;
}

// The end is clamped to the sample count, and a range with from ≥ to gives 0.
float peakOf (const std::vector<float>& samples, size_t from, size_t to)
{
	float result = 0.0f;
	for (size_t i = from; i < std::min (to, samples.size ()); ++i)
		result = std::max (result, std::fabs (samples[i]));
	return result;
}

TEST (CliTest, RendersBusOneAndWithAllBusesEveryOtherBus)
{
	skinthunder::test::TempDir dir;
	const std::string out = dir.file ("render.wav");
	// The note starts at 0.5 s and lasts 0.25 s, covering frames 24000 to 36000 at 48000 Hz; the
	// sample indices below are doubled for two interleaved channels.
	const CliRun run = runCli (quoted (SKINTHUNDER_TEST_BUNDLE) + " --out " + quoted (out) +
	                        " --seconds 1 --rate 48000 --block 128 --tempo 100 --play"
	                        " --notes 0.5:69:127:0.25 --all-buses");
	ASSERT_EQ (run.exitCode, 0) << run.output;

	Wav bus1;
	ASSERT_TRUE (readWav (out, bus1));
	EXPECT_EQ (bus1.channels, 2);
	EXPECT_EQ (bus1.rate, 48000);
	EXPECT_EQ (bus1.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
	ASSERT_EQ (bus1.samples.size (), 48000u * 2);
	EXPECT_EQ (peakOf (bus1.samples, 0, 24000 * 2), 0.0f) << "silent before the note";
	EXPECT_NEAR (peakOf (bus1.samples, 24000 * 2, 36000 * 2), skinthunder::testplugin::kDefaultGain, 1e-3);
	EXPECT_EQ (peakOf (bus1.samples, 36000 * 2, 48000 * 2), 0.0f) << "silent after the note-off";

	Wav bus2;
	// Bus one stays in the named file, and each further bus gets a -busN suffix, so there is no
	// render-bus1.wav, and with two buses no render-bus3.wav either.
	ASSERT_TRUE (readWav (dir.file ("render-bus2.wav"), bus2));
	EXPECT_EQ (bus2.samples.size (), bus1.samples.size ());
	EXPECT_EQ (peakOf (bus2.samples, 0, bus2.samples.size ()), 0.0f);
	EXPECT_FALSE (std::filesystem::exists (dir.file ("render-bus1.wav")));
	EXPECT_FALSE (std::filesystem::exists (dir.file ("render-bus3.wav")));
}

TEST (CliTest, FailsWithAMessageAndNonZeroExit)
{
	skinthunder::test::TempDir dir;
	const std::string bundle = quoted (SKINTHUNDER_TEST_BUNDLE);
	const std::string out = " --out " + quoted (dir.file ("x.wav"));
	// Each case pairs arguments with text that the output must contain besides the word error.
	const std::pair<std::string, std::string> cases[] = {
	    {quoted (dir.file ("missing.vst3")) + out, "no such file"},
	    {quoted (dir.path ()) + out, "no module"},
	    {bundle, "--out"},
	    {bundle + out + " --notes 0:200:100:1", "note"},
	    {bundle + out + " --block 0", "--block"},
	    {bundle + out + " --frobnicate", "unknown option"},
	    {bundle + " --out " + quoted (dir.file ("no/such/folder/x.wav")), "cannot write"},
	    {bundle + " --live --click 1,1", "window steps need --editor"},
	    {bundle + " --note 60", "need --editor"},
	    {bundle + " --live --note 200", "the note is 0 to 127"},
	    {bundle + " --live --note 60,0", "the velocity is 1 to 127"},
	    {bundle + " --live --note-every 250", "needs the period and the note"},
	    {bundle + " --live --transport go", "play or stop"},
	    {bundle + " --live --cpu 0", "above 0"},
	    {bundle + " --live --no-audio --note 60", "need the audio thread"},
	    {bundle + " --live --editor", "exclude each other"},
	};
	for (const auto& [arguments, message] : cases)
	{
		const CliRun run = runCli (arguments);
		EXPECT_NE (run.exitCode, 0) << arguments;
		EXPECT_NE (run.output.find ("error"), std::string::npos) << run.output;
		EXPECT_NE (run.output.find (message), std::string::npos) << run.output;
	}
}

TEST (CliTest, LiveModeProcessesInRealTimeAndMeasuresTheProcess)
{
	const CliRun run = runCli (quoted (SKINTHUNDER_TEST_BUNDLE) +
	                           " --live --note 69 --note-every 100,69,100,20 --transport play --cpu 2,probe"
	                           " --transport stop --note-every 0 --wait 20");
	ASSERT_EQ (run.exitCode, 0) << run.output;
	for (const char* line : {"cpu probe 1: ", "cpu probe 2: ", "cpu probe: mean "})
		EXPECT_NE (run.output.find (line), std::string::npos) << line << "\n" << run.output;
	// The test plug-in's timer sends a tick every 10 ms and its controller answers each.
	const size_t at = run.output.find ("messages probe: ");
	ASSERT_NE (at, std::string::npos) << run.output;
	// 16 is the length of "messages probe: ", so atof reads the number that follows it.
	const double perSecond = std::atof (run.output.c_str () + at + 16);
	// A tick and an answer every 10 ms make about 200 messages a second, the middle of the
	// accepted range of 100 to 300.
	EXPECT_GT (perSecond, 100.0) << run.output;
	EXPECT_LT (perSecond, 300.0) << run.output;
	EXPECT_EQ (run.output.find ("failed"), std::string::npos) << run.output;
}

}  // namespace
