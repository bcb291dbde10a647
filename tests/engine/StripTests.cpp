// Strip operations: the built-in kit, loading files, strip folders and their file lists,
// stepping and random picks, random kits with their history, removal, preview, and the
// strips' names, colours and the preset name.

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "engine/BuiltInKit.h"
#include "engine/Voice.h"
#include "tests/engine/EngineFixture.h"
#include "platform/os/FileStatus.h"
#include "tests/support/HoldGate.h"
#include "tests/support/HostileTrees.h"
#include "tests/support/PipeTrap.h"
#include "tests/support/Watchdog.h"

namespace skinthunder::test {
namespace {

namespace fs = std::filesystem;

// Reads the file's bytes unchanged through its stream buffer, so the settings text can be compared
// byte for byte before and after a call.
std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Returns the inode number, or 0 when stat fails; callers assert a non-zero value first, so a
// later equal inode shows that the file was not replaced by a new one.
ino_t inodeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Builds on EngineFixture's engine and data home, adding helpers that make folders of generated
// sounds, read back the settings file and look up the voices playing a note.
class Strips : public EngineFixture {
protected:
    // A folder under the data home holding the named files (sub-paths create folders).
    std::string makeFolder(const std::string& name, const std::vector<std::string>& files, int frames = 64) {
        // Every folder lives under the fixture's data home, so each test starts from its own empty
        // tree.
        const std::string folder = home.dataHome() + "/" + name;
        fs::create_directories(folder);
        for (const std::string& file : files) {
            const fs::path path = fs::path(folder) / file;
            // The parent is created for each file, so a name such as "e/f.wav" makes a subfolder;
            // scans are then checked to skip files that are not directly in the folder.
            fs::create_directories(path.parent_path());
            // Only the extension ".txt" gets plain text; every other name, including "B.WAV" and
            // "h.wav.bak", gets a real mono 44100 Hz WAV. A scan that skips those files must
            // therefore be judging by the name alone.
            if (path.extension() == ".txt")
                EXPECT_TRUE(writeBytes(path.string(), "not a sound"));
            else
                EXPECT_TRUE(writeMonoWav(path.string(), 44100, frames, [&](int i) { return 0.01f * (i % 7); }));
        }
        return folder;
    }

    std::string settingsText() const { return readWholeFile(home.settingsFolder() + "/Skinthunder.conf"); }
    std::string settingsPath() const { return home.settingsFolder() + "/Skinthunder.conf"; }

    // Walks every one of the engine's kVoiceCount voices and counts those that are active on the
    // note, so several voices on one note are all counted.
    int activeVoicesOf(int note) const {
        int count = 0;
        for (int i = 0; i < SkinthunderSynth::kVoiceCount; ++i) {
            const Voice& voice = engine->voice(i);
            if (voice.isActive() && voice.currentNote() == note)
                ++count;
        }
        return count;
    }

    // Envelope state of the voice that plays note, or -1.
    int envelopeOf(int note) const {
        // Returns the state of the first active voice found on the note, in voice order, and -1
        // when none plays it; the tests compare these states before and after a change.
        for (int i = 0; i < SkinthunderSynth::kVoiceCount; ++i) {
            const Voice& voice = engine->voice(i);
            if (voice.isActive() && voice.currentNote() == note)
                return voice.envelopeState();
        }
        return -1;
    }
};

// ---- built-in kit -----------------------------------------------------------------------

TEST_F(Strips, FreshEngineHoldsTheBuiltInKit) {
    // One expected entry per built-in strip: frame count, sample rate and gain.
    struct Expected {
        int frames, rate;
        float gain;
    };
    // Indexed by strip. Strip 15 has zero frames, so it is the one built-in strip with no audio.
    const Expected kit[16] = {
        {4096, 28000, 1.0f},  {4096, 25500, 1.0f},  {4096, 28000, 1.0f}, {4096, 28000, 1.0f},
        {2048, 25500, 1.0f},  {16384, 28000, 0.4f}, {2048, 28000, 1.0f}, {2048, 28000, 1.0f},
        {4096, 18666, 0.82f}, {4096, 28000, 1.0f},  {4096, 14000, 0.82f}, {4096, 14000, 1.0f},
        {4096, 28000, 0.4f},  {54400, 44100, 0.35f}, {55820, 44100, 0.35f}, {0, 28000, 1.0f},
    };
    // The strips must report ready before their samples are read.
    ASSERT_TRUE(engine->stripsReady());
    // Each built-in sample is mono, carries its own strip index and has no file path, either on
    // the sample or through stripSamplePath.
    for (int s = 0; s < 16; ++s) {
        const Sample* sample = engine->stripSample(s);
        ASSERT_NE(sample, nullptr) << s;
        EXPECT_EQ(sample->frames, kit[s].frames) << s;
        EXPECT_EQ(sample->rate, kit[s].rate) << s;
        EXPECT_EQ(sample->gain, kit[s].gain) << s;
        EXPECT_EQ(sample->channels, 1) << s;
        EXPECT_EQ(sample->strip, s);
        EXPECT_TRUE(sample->path.empty()) << s;
        EXPECT_TRUE(engine->stripSamplePath(s).empty()) << s;
        // A strip with frames has mip maps and its play range covers the whole sound: 4096 frames
        // give start 0 and end and loop end 4095.
        if (kit[s].frames > 0) {
            EXPECT_TRUE(sample->mipMapsReady) << s;
            EXPECT_EQ(sample->end.load(), kit[s].frames - 1) << s;
            EXPECT_EQ(sample->loopEnd.load(), kit[s].frames - 1) << s;
            EXPECT_EQ(sample->start.load(), 0) << s;
        } else {
            EXPECT_FALSE(sample->hasAudio());
        }
    }
    // Two pairs of strips play one sound at two rates.
    for (auto [a, b] : {std::pair{8, 10}, std::pair{3, 11}}) {
        // In the table, strips 8 and 10 both have 4096 frames but rates 18666 and 14000, and
        // strips 3 and 11 rates 28000 and 14000. Their first 4096 values must match.
        const Sample* first = engine->stripSample(a);
        const Sample* second = engine->stripSample(b);
        EXPECT_TRUE(std::equal(first->channel(0), first->channel(0) + 4096, second->channel(0))) << a << " " << b;
    }
    // Sounds that differ are different data (the table is not one sound repeated).
    EXPECT_FALSE(std::equal(engine->stripSample(0)->channel(0), engine->stripSample(0)->channel(0) + 4096,
                            engine->stripSample(1)->channel(0)));
    // Building the kit retires no sample.
    EXPECT_EQ(engine->retiredSampleCount(), 0u);
}

// ---- loading ----------------------------------------------------------------------------

TEST_F(Strips, LoadRefusalsLeaveTheStripAlone) {
    // The refused inputs are an empty file, a file that only starts like a RIFF header, and a
    // valid four-channel WAV.
    const std::string empty = home.dataHome() + "/empty.wav";
    const std::string text = home.dataHome() + "/text.wav";
    const std::string quad = home.dataHome() + "/quad.wav";
    ASSERT_TRUE(writeBytes(empty, ""));
    ASSERT_TRUE(writeBytes(text, "RIFF but not really a sound file at all"));
    ASSERT_TRUE(writeSoundFile(quad, 4, 44100, 10, SF_FORMAT_WAV, [](int, int) { return 0.1f; }));
    // A good file, used to show that an out-of-range strip is refused even when the file would
    // load.
    const std::string good = writeWav("good.wav", 100, [](int) { return 0.2f; });

    struct Case {
        std::string path;
        int strip;
    };
    // The first six cases are bad files or paths on a valid strip. The last two are a good file on
    // strips -1 and 16, one below and one above the 16 strips.
    const Case cases[] = {
        {"", 2}, {home.dataHome() + "/missing.wav", 2}, {empty, 2}, {text, 2}, {quad, 2},
        {home.dataHome(), 2},  // a folder
        {good, -1}, {good, 16},
    };
    // The strip's sample pointer before the cases; a refusal must leave the very same object in
    // place.
    const Sample* before = engine->stripSample(2);
    for (const Case& c : cases) {
        // The flag is cleared for each case, so a refusal that marked the display would be caught
        // on that case.
        engine->flags.displayDirty = false;
        // The third argument is true, which asks for the strip's folder to be set; a refusal must
        // set no folder either.
        EXPECT_FALSE(engine->loadSampleIntoStrip(c.path, c.strip, true)) << c.path << " " << c.strip;
        EXPECT_EQ(engine->stripSample(2), before) << c.path;
        EXPECT_TRUE(engine->stripSamplePath(2).empty()) << c.path;
        EXPECT_TRUE(engine->stripFolder(2).empty()) << c.path;
        EXPECT_FALSE(engine->flags.displayDirty.load()) << c.path;
    }
    // A refused load retires nothing, so no sample was swapped out and back.
    EXPECT_EQ(engine->retiredSampleCount(), 0u);
}

TEST_F(Strips, LoadReplacesTheSampleAndPlaysTheWholeFile) {
    // The range parameters are fractions of the length: with 1000 frames, a start of 0.5 lands on
    // frame 500.
    loadStrip(2, 1000, [](int) { return 0.1f; });
    set(param::kStart + 2, 0.5);
    set(param::kEnd + 2, 0.75);
    ASSERT_EQ(engine->stripSample(2)->start.load(), 500);
    // The old pointer is kept so the test can see it retired rather than freed.
    Sample* old = engine->stripSample(2);
    const size_t retired = engine->retiredSampleCount();

    engine->flags.displayDirty = false;
    engine->flags.sampleViewDirty = false;
    const std::string path = writeWav("second.wav", 2000, [](int i) { return i * 1e-4f; }, 22050);
    // false asks for no folder, which is checked at the end.
    ASSERT_TRUE(engine->loadSampleIntoStrip(path, 2, false));
    const Sample* sample = engine->stripSample(2);
    EXPECT_NE(sample, old);
    // The replaced sample goes on the retired list, one more than before, because a voice may
    // still be reading it.
    EXPECT_EQ(engine->retiredSampleCount(), retired + 1);
    EXPECT_TRUE(old->retired.load());
    EXPECT_EQ(sample->path, path);
    EXPECT_EQ(engine->stripSamplePath(2), path);
    EXPECT_EQ(sample->rate, 22050);
    EXPECT_TRUE(sample->mipMapsReady);
    // A new load resets the range parameters to 0 and 1, whatever they were. The frame range then
    // covers all 2000 frames: start 0 and end 1999.
    EXPECT_EQ(engine->parameter(param::kStart + 2), 0.0);
    EXPECT_EQ(engine->parameter(param::kEnd + 2), 1.0);
    EXPECT_EQ(sample->start.load(), 0);
    EXPECT_EQ(sample->end.load(), 1999);
    EXPECT_TRUE(engine->flags.displayDirty.load());
    EXPECT_TRUE(engine->flags.sampleViewDirty.load());
    EXPECT_TRUE(engine->stripFolder(2).empty()) << "the folder is set only when asked";
}

TEST_F(Strips, ImportWithFolderSetsTheFolderAndNamesEveryStripWithAFolder) {
    // The trailing "_" and "-" in these folder names are there to show the trimming of strip
    // names.
    const std::string kicks = makeFolder("Kick_", {"k1.wav", "k2.wav"});
    const std::string hats = makeFolder("Hats-", {"h1.wav"});
    // The folder is set while automatic naming is off, so strip 5 keeps its default one-based name
    // "6".
    ASSERT_TRUE(engine->setStripFolder(hats, 5));
    EXPECT_EQ(engine->stripName(5), "6") << "no automatic naming while AutoSetStripName is off";

    set(param::kAutoSetStripName, 1.0);
    // Loading with the folder flag sets strip 0's folder to the file's parent and lists both of
    // its files.
    ASSERT_TRUE(engine->loadSampleIntoStrip(kicks + "/k2.wav", 0, true));
    EXPECT_EQ(engine->stripFolder(0), kicks);
    EXPECT_EQ(engine->stripFileList(0).size(), 2u);
    // "Kick_" becomes "Kick" with the trailing underscore dropped.
    EXPECT_EQ(engine->stripName(0), "Kick");
    // Turning on the parameter does not rename anything by itself; the next folder change renames
    // every strip that has a folder, strip 5 included.
    EXPECT_EQ(engine->stripName(5), "Hats") << "every strip with a folder is renamed";
    EXPECT_EQ(engine->stripName(1), "2") << "strips without a folder keep their names";
    // The folder is saved in the settings under the key samplepath followed by the strip index.
    EXPECT_NE(settingsText().find("samplepath0=" + kicks), std::string::npos);
}

// ---- folders ----------------------------------------------------------------------------

TEST_F(Strips, FolderScanKeepsOnlyVisibleLowerCaseWavFilesDirectlyInTheFolder) {
    // Every name except "c.txt" holds real WAV data, so only a.wav passing shows the rules.
    // Excluded are an upper-case extension, a hidden dot name, a file in a subfolder, one under
    // __MACOSX and a ".bak" suffix.
    const std::string folder =
        makeFolder("mixed", {"a.wav", "B.WAV", "c.txt", ".d.wav", "e/f.wav", "__MACOSX/g.wav", "h.wav.bak"});
    EXPECT_TRUE(engine->setStripFolder(folder, 3));
    EXPECT_EQ(engine->stripFileList(3), std::vector<std::string>{folder + "/a.wav"});
    EXPECT_EQ(engine->stripFolder(3), folder);
    EXPECT_NE(settingsText().find("samplepath3=" + folder), std::string::npos);
    // findFileIndex gives 0 both for the first listed file and for a path not in the list, so 0
    // alone does not show that a file is listed.
    EXPECT_EQ(engine->findFileIndex(folder + "/a.wav", 3), 0);
    EXPECT_EQ(engine->findFileIndex(folder + "/missing.wav", 3), 0);
}

// Pipes, devices, folders and links that lead nowhere in a sample's place: none is listed,
// loaded or previewed, and none holds the caller (a reader that waited on the pipe would
// be released by the trap's watchdog and reported).
TEST_F(Strips, SpecialFilesAreNeverListedLoadedOrPreviewedAndNeverHoldTheCaller) {
    // "sub.wav" is a folder whose name looks like a sound file; it must be refused like the other
    // non-files.
    const std::string folder = makeFolder("special", {"a.wav", "sub.wav/inner.wav"});
    // The trap is a named pipe at pipe.wav; a reader that opened it would block until the trap's
    // watchdog released it.
    PipeTrap pipe(folder + "/pipe.wav");
    ASSERT_TRUE(pipe.ok());
    // These links lead to the pipe and to a device, form a loop of two links, or point at a file
    // that does not exist.
    ASSERT_EQ(::symlink("pipe.wav", (folder + "/pipelink.wav").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/zero", (folder + "/zero.wav").c_str()), 0);
    ASSERT_EQ(::symlink("loop2.wav", (folder + "/loop1.wav").c_str()), 0);
    ASSERT_EQ(::symlink("loop1.wav", (folder + "/loop2.wav").c_str()), 0);
    ASSERT_EQ(::symlink("gone.wav", (folder + "/dangling.wav").c_str()), 0);

    // Of all the entries in the folder, only the regular file a.wav is listed.
    EXPECT_TRUE(engine->setStripFolder(folder, 4));
    EXPECT_EQ(engine->stripFileList(4), std::vector<std::string>{folder + "/a.wav"});

    // Strip 5 is the target of every refused load; its sample pointer must not change.
    const Sample* before = engine->stripSample(5);
    for (const char* name : {"pipe.wav", "pipelink.wav", "zero.wav", "loop1.wav", "dangling.wav", "sub.wav"}) {
        const std::string path = folder + "/" + name;
        EXPECT_FALSE(engine->loadSampleIntoStrip(path, 5, true)) << name;
        EXPECT_EQ(engine->stripSample(5), before) << name;
        EXPECT_FALSE(engine->previewFile(path)) << name;
    }
    // Device paths given directly, not through a link, are refused too.
    for (const char* device : {"/dev/zero", "/dev/null", "/dev/urandom"}) {
        EXPECT_FALSE(engine->loadSampleIntoStrip(device, 5, false)) << device;
        EXPECT_FALSE(engine->previewFile(device)) << device;
    }

    // A listed file that becomes a pipe before the step: the step fails, nothing waits.
    EXPECT_TRUE(engine->setStripFolder(makeFolder("swapped", {"y.wav"}), 6));
    // y.wav is listed first and then replaced by a pipe under the same path, so the list still
    // names it when the step runs.
    const std::string swapped = home.dataHome() + "/swapped/y.wav";
    ASSERT_EQ(::unlink(swapped.c_str()), 0);
    PipeTrap late(swapped);
    ASSERT_TRUE(late.ok());
    // The step must refuse the pipe instead of opening it and waiting.
    EXPECT_FALSE(engine->nextSample(6));
    // A random kit is run too and waited for, so any read it made would also be counted by the
    // traps.
    engine->randomizeAll();
    engine->waitForTask();
    // Neither trap had to release a reader, so no call blocked on a pipe.
    EXPECT_FALSE(pipe.releasedAReader());
    EXPECT_FALSE(late.releasedAReader());
}

// A sound file larger than any sound a strip may hold is not read at all, whatever its
// header says: here a sound 100 frames long with a sparse tail that takes no room on the
// disk. Up to the limit the same file loads.
TEST_F(Strips, FilesLargerThanAnySampleAreRefusedUnread) {
    // The header says 100 frames; truncate then grows the file to exactly kMaxSampleFileBytes with
    // a sparse tail.
    const std::string path = writeWav("tail.wav", 100, [](int) { return 0.5f; });
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kMaxSampleFileBytes)), 0);
    // At exactly the limit the file is still read, and only the 100 frames of its header are
    // loaded.
    EXPECT_TRUE(engine->loadSampleIntoStrip(path, 2, false));
    EXPECT_EQ(engine->stripSample(2)->frames, 100);
    EXPECT_TRUE(engine->previewFile(path));

    // One byte over the limit, the same file is refused for loading and for preview, and strip 3
    // keeps its sample.
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kMaxSampleFileBytes) + 1), 0);
    const Sample* before = engine->stripSample(3);
    EXPECT_FALSE(engine->loadSampleIntoStrip(path, 3, false));
    EXPECT_EQ(engine->stripSample(3), before);
    EXPECT_FALSE(engine->previewFile(path));
}

TEST_F(Strips, FolderWithoutWavFilesChangesNothingAndWritesNoSettings) {
    const std::string good = makeFolder("good", {"one.wav", "two.wav"});
    ASSERT_TRUE(engine->setStripFolder(good, 4));
    const std::vector<std::string> list = engine->stripFileList(4);
    ASSERT_EQ(list.size(), 2u);
    // The settings text and inode are taken after the good folder is set, so any later rewrite
    // would show in either one.
    const std::string settings = settingsText();
    const ino_t inode = inodeOf(settingsPath());
    ASSERT_NE(inode, 0u);

    // This folder has only names the scan skips, so it yields an empty list.
    const std::string noWav = makeFolder("nowav", {"B.WAV", "c.txt", "sub/d.wav"});
    const std::string missing = home.dataHome() + "/does-not-exist";
    // A folder with no WAV files, a missing folder and an empty path each return true, yet keep
    // the old list and folder.
    for (const std::string& folder : {noWav, missing, std::string()}) {
        EXPECT_TRUE(engine->setStripFolder(folder, 4)) << "always true";
        EXPECT_EQ(engine->stripFileList(4), list) << folder;
        EXPECT_EQ(engine->stripFolder(4), good) << folder;
    }
    // Equal text with the same inode means the settings file was not replaced.
    EXPECT_EQ(settingsText(), settings);
    EXPECT_EQ(inodeOf(settingsPath()), inode) << "the settings file was not rewritten";
    // Only strip indices outside 0 to 15 make setStripFolder return false.
    EXPECT_FALSE(engine->setStripFolder(good, 16));
    EXPECT_FALSE(engine->setStripFolder(good, -1));
}

// A folder larger than one listing reads: the strip's list holds the sound files among the
// first 16,384 entries the system gives, every other entry counting too. Where every entry is
// a sound file that is exactly 16,384 distinct files of the folder; where half are not, it is
// the sound files of a listing of the first 16,384 entries.
TEST_F(Strips, AHugeFolderIsListedUpToItsBound) {
    // The bound used below is checked first, so the expected counts stay in step with it.
    ASSERT_EQ(kMaxStripFolderEntries, 16384);
    struct Case {
        const char* what;
        int sounds, others;
    };
    const Case cases[] = {{"only sound files", 20000, 0}, {"half of them sound files", 10000, 10000}};
    // Each case uses its own strip and folder (huge0, huge1), so the first case's list cannot leak
    // into the second.
    int32_t strip = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = home.dataHome() + "/huge" + std::to_string(strip);
        ASSERT_TRUE(makeManyFiles(folder, c.sounds, "s", ".wav"));
        ASSERT_TRUE(makeManyFiles(folder, c.others, "t", ".txt"));
        std::vector<std::string> expected;
        {
            // The expected list comes from the same bounded listing the engine is said to use: the
            // first 16384 entries in the system's order, keeping names that end in ".wav".
            std::vector<os::StatusEntry> first;
            ASSERT_TRUE(os::listDirectoryWithStatus(folder, first, nullptr, 16384));
            for (const os::StatusEntry& entry : first)
                if (entry.name.size() > 4 && entry.name.compare(entry.name.size() - 4, 4, ".wav") == 0)
                    expected.push_back(folder + "/" + entry.name);
        }
        // With no other files, 20000 sound files capped at 16384 entries give exactly 16384.
        if (c.others == 0) {
            EXPECT_EQ(expected.size(), 16384u);
        }
        {
            // The watchdog's scope covers only the listing, so a slow or hanging scan is reported
            // here.
            Watchdog watchdog("listing a folder of 20,000 entries");
            EXPECT_TRUE(engine->setStripFolder(folder, strip));
        }
        const std::vector<std::string> list = engine->stripFileList(strip);
        // The comparison includes order, so the list must follow the order of the listing.
        EXPECT_EQ(list, expected);
        EXPECT_EQ(std::set<std::string>(list.begin(), list.end()).size(), list.size()) << "no file twice";
        EXPECT_EQ(engine->stripFolder(strip), folder);
        EXPECT_NE(settingsText().find("samplepath" + std::to_string(strip) + "=" + folder), std::string::npos);
        ++strip;
    }
}

// The paths of a strip's list take at most 4 MiB: from a folder whose path is over 2,000
// bytes long, the list holds as many of its files as fit.
TEST_F(Strips, AFolderOfLongPathsIsListedUpToTheBytesOfItsPaths) {
    ASSERT_EQ(kMaxStripFileListBytes, 4194304);
    std::string folder = home.dataHome();
    // The path grows by 201 bytes per step ("/" and 200 letters) until it is at least 2000 bytes
    // long.
    while (folder.size() < 2000)
        folder += "/" + std::string(200, 'd');
    ASSERT_TRUE(makeManyFiles(folder, 3000, "s", ".wav"));
    // Each file path is the folder plus "/s000000.wav", 12 more bytes; this relies on
    // makeManyFiles naming every file with one letter, six digits and the extension.
    const size_t pathBytes = folder.size() + std::string("/s000000.wav").size();
    ASSERT_TRUE(engine->setStripFolder(folder, 5));
    const std::vector<std::string> list = engine->stripFileList(5);
    // Only whole paths count: with paths of 2100 bytes, 4194304 / 2100 leaves room for 1997 of the
    // 3000 files.
    EXPECT_EQ(list.size(), 4194304 / pathBytes);
    for (const std::string& path : list)
        EXPECT_EQ(path.size(), pathBytes);
    EXPECT_EQ(engine->stripFolder(5), folder);
}

TEST_F(Strips, FolderNamesGiveTrimmedStripNames) {
    struct Case {
        std::string folder, name;
    };
    // Names are cut to five bytes and may lose a trailing "_" or "-": "Perc_ussion" is cut to
    // "Perc_" and then to "Perc", and "Tom__" loses only one underscore. "a_" is kept whole, while
    // "x-" becomes "x".
    const Case cases[] = {
        {"Kick_", "Kick"}, {"Snares", "Snare"}, {"ab_", "ab"},   {"a_", "a_"},
        {"Hats-", "Hats"}, {"Tom__", "Tom_"},   {"x-", "x"},     {"Perc_ussion", "Perc"},
    };
    set(param::kAutoSetStripName, 1.0);
    // Case i goes to strip i, so strips 0 to 7 are named and strip 15 keeps its default.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string folder = makeFolder("names/" + cases[i].folder, {"s.wav"});
        ASSERT_TRUE(engine->setStripFolder(folder, static_cast<int>(i)));
    }
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(engine->stripName(static_cast<int>(i)), cases[i].name) << cases[i].folder;
    EXPECT_EQ(engine->stripName(15), "16");

    // autoNameStrips on its own names the strips the same way.
    engine->resetStripNames();
    // resetStripNames brings back the default one-based names.
    EXPECT_EQ(engine->stripName(0), "1");
    engine->flags.displayDirty = false;
    // autoNameStrips renames from the folders again and marks the display.
    engine->autoNameStrips();
    EXPECT_EQ(engine->stripName(0), "Kick");
    EXPECT_EQ(engine->stripName(5), "Tom_");
    EXPECT_TRUE(engine->flags.displayDirty.load());
}

// ---- stepping and random picks -----------------------------------------------------------

TEST_F(Strips, NextAndPreviousWrapAroundTheList) {
    const std::string folder = makeFolder("three", {"x.wav", "y.wav", "z.wav"});
    ASSERT_TRUE(engine->setStripFolder(folder, 6));
    const std::vector<std::string> list = engine->stripFileList(6);
    ASSERT_EQ(list.size(), 3u);

    // The cursor starts at 0. Steps +1, +1, +1 give 1, 2 and then 0 by wrapping; the four -1 steps
    // give 2, 1, 0 and then 2 by wrapping.
    const int steps[] = {+1, +1, +1, -1, -1, -1, -1};
    const int expected[] = {1, 2, 0, 2, 1, 0, 2};  // cursor starts at 0
    for (size_t i = 0; i < std::size(steps); ++i) {
        ASSERT_TRUE(steps[i] > 0 ? engine->nextSample(6) : engine->previousSample(6));
        EXPECT_EQ(engine->stripSamplePath(6), list[expected[i]]) << "step " << i;
        EXPECT_EQ(engine->stripSample(6)->path, list[expected[i]]);
    }
    // Strip 7 has no folder, and strip 16 is out of range.
    EXPECT_FALSE(engine->nextSample(7)) << "a strip without a list";
    EXPECT_FALSE(engine->previousSample(16));
}

TEST_F(Strips, SteppingSurvivesAListThatShrankAndAFileThatFailsToLoad) {
    const std::string folder = makeFolder("shrinking", {"1.wav", "2.wav", "3.wav", "4.wav"});
    ASSERT_TRUE(engine->setStripFolder(folder, 2));
    // Three steps move the cursor from 0 to 3, the last of four files.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(engine->nextSample(2));  // cursor 3
    fs::remove(folder + "/1.wav");
    fs::remove(folder + "/2.wav");
    fs::remove(folder + "/3.wav");
    // After the rescan the list has one file, yet the cursor still says 3. The next step still
    // loads 4.wav, so a cursor past the end is brought back into the list.
    ASSERT_TRUE(engine->setStripFolder(folder, 2));
    ASSERT_EQ(engine->stripFileList(2).size(), 1u);
    EXPECT_TRUE(engine->nextSample(2));
    EXPECT_EQ(engine->stripSamplePath(2), folder + "/4.wav");

    // A listed file that has gone: the step fails and the strip keeps its sound.
    const std::string two = makeFolder("gone", {"a.wav", "b.wav"});
    ASSERT_TRUE(engine->setStripFolder(two, 9));
    const std::vector<std::string> list = engine->stripFileList(9);
    // The second file is deleted from the disk but stays in the strip's list.
    fs::remove(list[1]);
    const Sample* before = engine->stripSample(9);
    // The step moves to index 1, fails to load there, and leaves the strip's sample in place.
    EXPECT_FALSE(engine->nextSample(9));
    EXPECT_EQ(engine->stripSample(9), before);
    // The cursor already stands at 1, so this step wraps to index 0 and loads list[0].
    EXPECT_TRUE(engine->nextSample(9)) << "the cursor moved on past the missing file";
    EXPECT_EQ(engine->stripSamplePath(9), list[0]);
}

TEST_F(Strips, AfterARandomPickOfTheSelectedStripSteppingContinuesFromThePick) {
    const std::string folder = makeFolder("pick", {"p0.wav", "p1.wav", "p2.wav", "p3.wav", "p4.wav"});
    ASSERT_TRUE(engine->setStripFolder(folder, 2));
    // Both strips share one folder, so strip 2's list is also strip 3's list.
    ASSERT_TRUE(engine->setStripFolder(folder, 3));
    const std::vector<std::string> list = engine->stripFileList(2);
    // indexOf returns the list size for a path that is not listed, which the check below rejects.
    const auto indexOf = [&](const std::string& path) {
        return static_cast<int>(std::find(list.begin(), list.end(), path) - list.begin());
    };
    set(param::kSelectPad, 2.0 / 15.0);
    // A select value of 2/15 on a 0 to 15 scale picks strip 2.
    ASSERT_EQ(engine->selectedStrip(), 2);
    for (int round = 0; round < 8; ++round) {
        // false asks for no history record; the count is checked at the end.
        ASSERT_TRUE(engine->randomizeStrip(2, false));
        const int picked = indexOf(engine->stripSamplePath(2));
        ASSERT_LT(picked, 5);
        ASSERT_TRUE(engine->nextSample(2));
        // Stepping goes on from the pick, wrapping as needed: a pick at 4 makes the next step load
        // list[0].
        EXPECT_EQ(engine->stripSamplePath(2), list[(picked + 1) % 5]) << "round " << round;
    }
    // A strip that is not selected keeps stepping from its own cursor.
    ASSERT_TRUE(engine->nextSample(3));  // cursor 1
    // Random picks on strip 3, which is not selected, do not move its cursor, so the next step
    // goes from 1 to 2.
    for (int round = 0; round < 4; ++round)
        ASSERT_TRUE(engine->randomizeStrip(3, false));
    ASSERT_TRUE(engine->nextSample(3));
    EXPECT_EQ(engine->stripSamplePath(3), list[2]);
    EXPECT_EQ(engine->historySize(), 0) << "no history without recordHistory";
}

TEST_F(Strips, RandomPicksCoverTheListAndRecordHistoryOnRequest) {
    const std::string folder = makeFolder("cover", {"a.wav", "b.wav", "c.wav"});
    ASSERT_TRUE(engine->setStripFolder(folder, 1));
    std::set<std::string> seen;
    // Every one of the 60 picks asks for history, so each adds a record.
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(engine->randomizeStrip(1, true));
        seen.insert(engine->stripSamplePath(1));
    }
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(engine->historySize(), 60);
    // The index stands on the newest record, number 59.
    EXPECT_EQ(engine->historyIndex(), 59);
    // Strip 4 has no folder, so it has no list to pick from.
    EXPECT_FALSE(engine->randomizeStrip(4, true)) << "empty list";
    EXPECT_EQ(engine->historySize(), 60) << "an empty list records nothing";
    EXPECT_FALSE(engine->randomizeStrip(16, true));
}

// ---- random kits and their history --------------------------------------------------------

class RandomHistory : public Strips {
protected:
    // Strips 0 and 1 start on files of their own; their folders each hold one other file,
    // so every random kit picks known files. Other strips take no part.
    void SetUp() override {
        // Strips 0 and 1 load their start files without a folder, then get folders of one file
        // each. Every random kit therefore loads pick0 and pick1.
        Strips::SetUp();
        const std::string start = makeFolder("start", {"s0.wav", "s1.wav"});
        start0 = start + "/s0.wav";
        start1 = start + "/s1.wav";
        pick0 = makeFolder("pick0", {"k0.wav"}) + "/k0.wav";
        pick1 = makeFolder("pick1", {"k1.wav"}) + "/k1.wav";
        ASSERT_TRUE(engine->loadSampleIntoStrip(start0, 0, false));
        ASSERT_TRUE(engine->loadSampleIntoStrip(start1, 1, false));
        ASSERT_TRUE(engine->setStripFolder(fs::path(pick0).parent_path().string(), 0));
        ASSERT_TRUE(engine->setStripFolder(fs::path(pick1).parent_path().string(), 1));
        // Setting the random flag to 0 leaves strips 2 to 15 out of every random kit.
        for (int s = 2; s < 16; ++s)
            engine->setStripRandom(s, 0);
        // Record 0 holds start0 and start1; undo comes back to it.
        engine->appendHistory();  // the start-up record
    }

    // Starts the operation, which runs as a task, then waits for it. Each check after run sees the
    // finished result.
    void run(void (SkinthunderSynth::*operation)()) {
        (engine.get()->*operation)();
        engine->waitForTask();
        EXPECT_FALSE(engine->taskRunning());
    }

    std::string start0, start1, pick0, pick1;
};

TEST_F(RandomHistory, UndoRedoAndANewKitAfterUndo) {
    // A kit adds record 1 and makes it current.
    run(&SkinthunderSynth::randomizeAll);
    ASSERT_EQ(engine->historySize(), 2);
    EXPECT_EQ(engine->historyIndex(), 1);
    EXPECT_EQ(engine->stripSamplePath(0), pick0);
    EXPECT_EQ(engine->stripSamplePath(1), pick1);
    EXPECT_TRUE(engine->flags.displayDirty.load());

    run(&SkinthunderSynth::undoRandom);
    EXPECT_EQ(engine->historyIndex(), 0);
    EXPECT_EQ(engine->stripSamplePath(0), start0);
    EXPECT_EQ(engine->stripSample(0)->path, start0) << "the start-up file is loaded again";
    EXPECT_EQ(engine->stripSamplePath(1), start1);

    // A second undo stays at the first record and loads nothing (all paths match).
    const Sample* before0 = engine->stripSample(0);
    const Sample* before1 = engine->stripSample(1);
    // At record 0, undo neither moves nor reloads, so the sample objects stay the same.
    run(&SkinthunderSynth::undoRandom);
    EXPECT_EQ(engine->historyIndex(), 0);
    EXPECT_EQ(engine->stripSample(0), before0);
    EXPECT_EQ(engine->stripSample(1), before1);

    run(&SkinthunderSynth::redoRandom);
    EXPECT_EQ(engine->historyIndex(), 1);
    EXPECT_EQ(engine->stripSamplePath(0), pick0);
    EXPECT_EQ(engine->stripSample(1)->path, pick1);

    // Redo at the last record moves nothing and loads nothing.
    const Sample* atEnd = engine->stripSample(0);
    run(&SkinthunderSynth::redoRandom);
    EXPECT_EQ(engine->historyIndex(), 1);
    EXPECT_EQ(engine->stripSample(0), atEnd);

    // A new kit after an undo is appended at the end (nothing is cut) and becomes current.
    run(&SkinthunderSynth::undoRandom);
    ASSERT_EQ(engine->historyIndex(), 0);
    // The history grows to 3 records and the index goes to 2, so record 1 is kept.
    run(&SkinthunderSynth::randomizeAll);
    EXPECT_EQ(engine->historySize(), 3);
    EXPECT_EQ(engine->historyIndex(), 2);
    // The undo reloaded the start-up file with its folder, so the new kit picks from there.
    EXPECT_TRUE(engine->stripSamplePath(0) == start0 || engine->stripSamplePath(0) == start1)
        << engine->stripSamplePath(0);
    // Undo steps back one record from 2 to 1, not to the record before the last undo.
    run(&SkinthunderSynth::undoRandom);
    EXPECT_EQ(engine->historyIndex(), 1);
    EXPECT_EQ(engine->stripSamplePath(0), pick0) << "undo from the appended record goes to record 1";
}

TEST_F(RandomHistory, RecordsWithEmptyOrMatchingPathsLeaveStripsAlone) {
    // A record of a strip that had no file does not touch the strip.
    ASSERT_TRUE(engine->removeSample(1));
    // Record 1 is taken while strip 1 has no file, so its path for strip 1 is empty.
    engine->appendHistory();  // record 1: strip 1 empty
    // Strip 1 is loaded after the record, so the redo below has something that an empty path could
    // overwrite.
    ASSERT_TRUE(engine->loadSampleIntoStrip(pick1, 1, false));
    // Undo to record 0 loads start1 into strip 1, since the paths differ.
    run(&SkinthunderSynth::undoRandom);  // back to record 0: strip 1 = start1
    EXPECT_EQ(engine->stripSamplePath(1), start1);
    run(&SkinthunderSynth::redoRandom);  // record 1: empty text for strip 1
    EXPECT_EQ(engine->stripSamplePath(1), start1) << "an empty recorded path is left alone";
    EXPECT_EQ(engine->historyIndex(), 1);
}

// While a random kit, an undo or a redo reads a file, the main thread still reads and
// changes the strips: a task holds no lock across file input, and the timer's readers
// that only try the lock find it free.
TEST_F(RandomHistory, TheMainThreadNeverWaitsForATaskThatReadsAFile) {
    struct Case {
        const char* name;
        void (SkinthunderSynth::*start)();
        std::string strip0After;
    };
    // The cases run in order on one history. The kit adds record 1 (pick0), undo goes to record 0
    // (start0), and redo comes back to record 1 (pick0).
    const Case cases[] = {
        {"random kit", &SkinthunderSynth::randomizeAll, pick0},
        {"undo", &SkinthunderSynth::undoRandom, start0},
        {"redo", &SkinthunderSynth::redoRandom, pick0},
    };
    auto request = std::make_unique<SampleDisplayBlock>();
    *request = SampleDisplayBlock{};
    // Strip 0 at 100 columns is the peak request made while the task is held.
    request->strip = 0;
    request->columns = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new gate for each case; the observer below blocks the task inside its file load until
        // the gate opens.
        HoldGate gate;
        engine->setFileLoadObserver([&gate](const std::string&) { gate.arriveAndWait(); });
        (engine.get()->*c.start)();
        // The task is now stopped inside a file read.
        ASSERT_TRUE(gate.waitForArrival());

        // With SkipIfBusy these return false if the lock is taken, so true shows that the task
        // holds no lock while it reads.
        EXPECT_TRUE(engine->fillDisplayRecord(LockPolicy::SkipIfBusy));
        EXPECT_TRUE(engine->fillSampleInfo(LockPolicy::SkipIfBusy));
        EXPECT_TRUE(engine->playHeadFraction(0).has_value());
        EXPECT_TRUE(engine->computePeaks(*request));
        // The name differs per case ("Nr", "Nu"), so each call is a real change and returns true.
        EXPECT_TRUE(engine->setStripName(std::string("N") + c.name[0], 5));
        EXPECT_FALSE(engine->stripFileList(0).empty());
        EXPECT_TRUE(gate.isHolding()) << "all of the above ran while the task was reading its file";
        // The gate must still be shut by the test itself; had the watchdog opened it, the calls
        // above might have run after the read.
        EXPECT_FALSE(gate.openedByWatchdog());

        gate.open();
        engine->waitForTask();
        // The observer is cleared before the next case, so only that case's gate is used.
        engine->setFileLoadObserver(nullptr);
        EXPECT_EQ(engine->stripSamplePath(0), c.strip0After);
    }
}

TEST(RandomHistoryEmpty, UndoAndRedoWithoutHistoryDoNothing) {
    // A bare engine in its own data home, without the fixture's setup, so it starts with no
    // history.
    ScopedDataHome home;
    SkinthunderSynth engine;
    const Sample* before = engine.stripSample(0);
    engine.undoRandom();
    engine.waitForTask();
    engine.redoRandom();
    engine.waitForTask();
    // With no records, the index stays at 0 and the sample is not replaced.
    EXPECT_EQ(engine.historySize(), 0);
    EXPECT_EQ(engine.historyIndex(), 0);
    EXPECT_EQ(engine.stripSample(0), before);
    // A random kit with no lists loads nothing but still records the (empty) kit.
    engine.randomizeAll();
    engine.waitForTask();
    // Even a kit that loads nothing adds one record.
    EXPECT_EQ(engine.historySize(), 1);
    EXPECT_EQ(engine.stripSample(0), before);
}

TEST_F(Strips, ASecondRandomKitWhileOneRunsIsIgnored) {
    // One large file makes the kit slow enough that the second request meets a busy task.
    const std::string folder = home.dataHome() + "/big";
    fs::create_directories(folder);
    // Two channels of 1,500,000 frames make the load slow, so the task is still running when the
    // next requests arrive.
    ASSERT_TRUE(writeSoundFile(folder + "/big.wav", 2, 44100, 1500000, SF_FORMAT_WAV,
                               [](int i, int c) { return c ? 0.1f : 0.01f * (i % 13); }));
    ASSERT_TRUE(engine->setStripFolder(folder, 0));
    for (int s = 1; s < 16; ++s)
        engine->setStripRandom(s, 0);
    engine->randomizeAll();
    // randomizeAll returns while its task still runs.
    EXPECT_TRUE(engine->taskRunning());
    // A kit, an undo and a redo made while the task is busy are all dropped.
    engine->randomizeAll();
    engine->undoRandom();
    engine->redoRandom();
    engine->waitForTask();
    EXPECT_FALSE(engine->taskRunning());
    // Only the first kit was recorded; the fixture adds no start-up record here.
    EXPECT_EQ(engine->historySize(), 1);
    EXPECT_EQ(engine->stripSamplePath(0), folder + "/big.wav");
}

// ---- removal ----------------------------------------------------------------------------

TEST_F(Strips, RemovingAnEmptyStripFails) {
    // Strip 15 is the built-in strip with no frames, so there is nothing to remove. 16 and -1 are
    // out of range.
    EXPECT_FALSE(engine->removeSample(15));
    EXPECT_FALSE(engine->removeSample(16));
    EXPECT_FALSE(engine->removeSample(-1));
    // Strip 4 holds a built-in sound; removing it retires that sample, the only one on the retired
    // list.
    ASSERT_TRUE(engine->removeSample(4));
    EXPECT_FALSE(engine->removeSample(4)) << "already empty";
    EXPECT_EQ(engine->retiredSampleCount(), 1u);
}

TEST_F(Strips, RemoveSampleReleasesOnlyTheStripsNotes) {
    // Strip 3 is now played by note 60 as well as by note 39.
    engine->assignNote(60, 3);  // a second note on strip 3
    engine->noteOn(39, 127, 0, 0);  // strip 3
    engine->noteOn(60, 127, 0, 0);  // strip 3
    engine->noteOn(40, 127, 0, 0);  // strip 4
    render();
    // All three notes are in the same envelope state after rendering, so a later change shows a
    // release.
    ASSERT_EQ(envelopeOf(39), 3);
    ASSERT_EQ(envelopeOf(60), 3);
    ASSERT_EQ(envelopeOf(40), 3);

    const Sample* old = engine->stripSample(3);
    engine->flags.displayDirty = false;
    ASSERT_TRUE(engine->removeSample(3));
    EXPECT_TRUE(engine->flags.displayDirty.load());
    // A removed strip keeps an empty sample object with its strip index, not a null pointer.
    EXPECT_EQ(engine->stripSample(3)->frames, 0);
    EXPECT_EQ(engine->stripSample(3)->strip, 3);
    EXPECT_TRUE(engine->stripSamplePath(3).empty());
    EXPECT_TRUE(old->retired.load());

    render();
    // Both notes on strip 3 changed state and note 40 did not, so removal releases only the voices
    // of that strip.
    EXPECT_NE(envelopeOf(39), 3) << "released";
    EXPECT_NE(envelopeOf(60), 3) << "released";
    EXPECT_EQ(envelopeOf(40), 3) << "other strips keep sounding";

    // Once the released voices have ended the old sample can be deleted.
    for (int b = 0; b < 4; ++b)
        render();
    // After four more blocks no voice plays either note, so the old sample can be collected.
    EXPECT_EQ(activeVoicesOf(39) + activeVoicesOf(60), 0);
    EXPECT_EQ(engine->retiredSampleCount(), 1u);
    engine->collectRetiredSamples();
    EXPECT_EQ(engine->retiredSampleCount(), 0u);
    // A note on the removed strip plays nothing.
    engine->noteOn(39, 127, 0, 0);
    render();
    EXPECT_EQ(activeVoicesOf(39), 0);
}

TEST_F(Strips, RetiredSamplesWaitForTheirVoices) {
    // 20000 frames keep the voice playing through the blocks rendered below.
    loadStrip(2, 20000, [](int) { return 0.5f; });
    engine->noteOn(38, 127, 0, 0);
    render();
    const std::string path = writeWav("next.wav", 100, [](int) { return 0.1f; });
    // Strip 2 gets a new sample while note 38 still plays the old one.
    ASSERT_TRUE(engine->loadSampleIntoStrip(path, 2, false));
    // Up to two samples are retired here: the built-in one replaced by loadStrip and the one
    // replaced just above.
    const size_t retired = engine->retiredSampleCount();
    engine->collectRetiredSamples();
    // Collecting frees only samples that no voice uses; the sample still playing stays.
    EXPECT_EQ(engine->retiredSampleCount(), 1u) << "the playing sample stays (the built-in one goes)";
    ASSERT_LE(retired, 2u);
    // The voice plays the old sample on until its end.
    const Block block = render();
    // The output matches the old sample's 0.5 times 0.70710678, while the new sample's 0.1 would
    // give a much smaller value. The voice therefore keeps the old sample.
    EXPECT_NEAR(block.left[100], 0.5f * 0.70710678f, 0.01f);
    engine->noteOff(38, 0, 0, 0);
    for (int b = 0; b < 4; ++b)
        render();
    engine->collectRetiredSamples();
    // Once the note is released and its voice has ended, the last retired sample is freed.
    EXPECT_EQ(engine->retiredSampleCount(), 0u);
}

// ---- preview ------------------------------------------------------------------------------

TEST_F(Strips, PreviewReplacesItsSampleAndAFailedPreviewStops) {
    const std::string one = writeWav("p1.wav", 10000, [](int) { return 0.25f; });
    const std::string two = writeWav("p2.wav", 10000, [](int) { return -0.5f; });
    ASSERT_TRUE(engine->previewFile(one));
    // The preview plays the file unchanged: a constant 0.25 appears as 0.25.
    EXPECT_FLOAT_EQ(render().left[10], 0.25f);
    ASSERT_TRUE(engine->previewFile(two));
    // A second preview replaces the first and starts at frame 0, not at the old play position.
    EXPECT_FLOAT_EQ(render().left[0], -0.5f) << "the new preview starts from its first frame";
    EXPECT_FALSE(engine->previewFile(home.dataHome() + "/nothing.wav"));
    // A failed preview also stops the one that was playing, so the next block is silent.
    EXPECT_FLOAT_EQ(render().left[0], 0.0f);
    EXPECT_FALSE(engine->previewFile(""));
    // The preview bus follows previewsmpout.
    set(param::kPreviewOut, 3.0 / 15.0);
    // With the preview output at 3/15, the sound leaves bus 3; render's second argument picks the
    // bus read, and bus 0 stays silent.
    ASSERT_TRUE(engine->previewFile(one));
    EXPECT_FLOAT_EQ(render(256, 0).left[0], 0.0f);
    EXPECT_FLOAT_EQ(render(256, 3).left[0], 0.25f);
}

// ---- names, colours, preset name -----------------------------------------------------------

TEST_F(Strips, StripNamesAreCutToFiveBytesAndReportChanges) {
    engine->flags.displayDirty = false;
    // The name is cut to its first five bytes, "Snare".
    EXPECT_TRUE(engine->setStripName("Snares and more", 2));
    EXPECT_EQ(engine->stripName(2), "Snare");
    EXPECT_TRUE(engine->flags.displayDirty.load());
    engine->flags.displayDirty = false;
    // "Snare!" cut to five bytes equals the stored name, so nothing changes and the display stays
    // clean.
    EXPECT_FALSE(engine->setStripName("Snare!", 2)) << "cut, it equals the stored name";
    EXPECT_FALSE(engine->flags.displayDirty.load());
    EXPECT_FALSE(engine->setStripName("x", 16));
    // An empty name is accepted and stored as it is.
    EXPECT_TRUE(engine->setStripName("", 4));
    EXPECT_EQ(engine->stripName(4), "");
    engine->resetStripNames();
    // After the reset every strip is named by its one-based index, "1" to "16".
    for (int s = 0; s < 16; ++s)
        EXPECT_EQ(engine->stripName(s), std::to_string(s + 1));
}

TEST_F(Strips, ColoursAreStoredUnchangedAndDirtyOnlyOnChange) {
    engine->flags.displayDirty = false;
    // The display stays clean, so this value equals strip 3's stored colour.
    engine->storeStripColor(3, "#1CACF5FF");
    EXPECT_FALSE(engine->flags.displayDirty.load());
    // The text is stored as given, with its lower-case digits, and marks the display.
    engine->storeStripColor(3, "#ff0000ff");
    EXPECT_EQ(engine->stripColor(3), "#ff0000ff");
    EXPECT_TRUE(engine->flags.displayDirty.load());
    // Strip 16 is out of range and the call returns nothing to check. The flag is cleared next, so
    // only the left-colour calls are judged.
    engine->storeStripColor(16, "#00000000");
    engine->flags.displayDirty = false;
    // An empty left colour leaves the display clean.
    engine->storeLeftColor("");
    EXPECT_FALSE(engine->flags.displayDirty.load());
    engine->storeLeftColor("#102030ff");
    EXPECT_EQ(engine->leftColor(), "#102030ff");
    EXPECT_TRUE(engine->flags.displayDirty.load());
}

TEST_F(Strips, PresetNameFromPath) {
    struct Case {
        std::string path;
        bool accepted;
        std::string name;  // the preset name afterwards
    };
    // The name is the part after the last "/" or "\", with the last extension removed, so "a.b.c"
    // gives "a.b". A path without an extension is refused and the name stays as it was. The dot in
    // "/x.dir" is not an extension. A long name is cut to its first 24 bytes, "A preset name far
    // longer".
    const Case cases[] = {
        {"/x/My Preset.vstpreset", true, "My Preset"},
        {"C:\\x\\Other One.vstpreset", true, "Other One"},
        {"/x/noext", false, "Other One"},
        {"/x.dir/noext", false, "Other One"},
        {"", false, "Other One"},
        {"/x/a.b.c", true, "a.b"},
        {"/x/A preset name far longer than it may be.vstpreset", true, "A preset name far longer"},
        {"plain.fxp", true, "plain"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine->setPresetNameFromPath(c.path), c.accepted) << c.path;
        EXPECT_EQ(engine->presetName(), c.name) << c.path;
    }
}

// ---- strip folders named by the settings at the start ------------------------------------

// The settings name one folder of 20,000 sound files for all 16 strips: making the engine
// lists it once per strip, each listing bounded, and every strip holds 16,384 of its files.
TEST(StripFoldersAtStart, SixteenStripsNamingAHugeFolderEachHoldItUpToTheBound) {
    ScopedDataHome home;
    const std::string folder = home.dataHome() + "/huge";
    ASSERT_TRUE(makeManyFiles(folder, 20000, "s", ".wav"));
    // The settings use CRLF line ends, and all 16 strips name the same huge folder.
    std::string settings = "[Plugin]";
    for (int s = 0; s < 16; ++s)
        settings += "\r\nsamplepath" + std::to_string(s) + "=" + folder;
    fs::create_directories(home.settingsFolder());
    const std::string file = home.settingsFolder() + "/Skinthunder.conf";
    ASSERT_TRUE(writeBytes(file, settings));
    // The inode taken before the engine starts shows at the end whether the file was replaced.
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    std::unique_ptr<SkinthunderSynth> engine;
    {
        // The watchdog's scope covers only building the engine, during which all 16 folders are
        // listed.
        Watchdog watchdog("making an engine whose 16 strips name a folder of 20,000 files");
        engine = std::make_unique<SkinthunderSynth>();
    }
    for (int s = 0; s < 16; ++s) {
        EXPECT_EQ(engine->stripFolder(s), folder) << s;
        // Each strip holds the bound of 16384 files from the 20000 in the folder.
        EXPECT_EQ(engine->stripFileList(s).size(), 16384u) << s;
    }
    // The file already names every folder: it is not written again (a write replaces it).
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    // Same inode: the engine did not write the settings file again, since it already named every
    // folder.
    EXPECT_EQ(after.st_ino, before.st_ino);
}

}  // namespace
}  // namespace skinthunder::test
