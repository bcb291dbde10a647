// The sample browser's disk work: a folder scan of a generated tree of 10,000 sample
// files (10 folders x 10 sub-folders x 100 files, plus a text file in each sub-folder
// that the scan must judge and leave out), on a warm file-system cache, and reading
// the cache file of that tree at the editor's open (the file read and the parse), and
// the parse alone. At the bounds: reading the largest cache a scan can write (65,536
// items in 8 MiB) and what the UI thread spends on it at the editor's open, writing it and
// releasing its tree, refusing a sparse 4 GiB cache, a scan of links that fan out (12
// levels, 4 links each), and the preset tree's walk of its most entries (2,048), of more
// than that, and of a collection of 500 presets.

#include <benchmark/benchmark.h>

#include "editor/PresetTree.h"
#include "editor/SampleBrowserModel.h"
#include "editor/SampleCache.h"
#include "editor/SampleFolderScan.h"
#include "tests/support/HostileTrees.h"
#include "tests/support/TempDir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using skinthunder::TreeItem;

class GeneratedTree {
public:
    GeneratedTree() {
        samples = dir.file("Samples");
        ::mkdir(samples.c_str(), 0700);
        for (int a = 0; a < 10; ++a) {
            const std::string top = samples + "/Pack " + std::to_string(a);
            ::mkdir(top.c_str(), 0700);
            for (int b = 0; b < 10; ++b) {
                const std::string sub = top + "/Kit " + std::to_string(b);
                ::mkdir(sub.c_str(), 0700);
                for (int f = 0; f < 100; ++f)
                    touch(sub + "/Hit " + std::to_string(f) + ".wav");
                touch(sub + "/readme.txt");
            }
        }
        TreeItem root(skinthunder::kSampleBrowserRootName, true);
        skinthunder::scanSampleFolder(samples, root, {});
        skinthunder::serializeTreeItem(root, cacheBytes);
        cacheFile = dir.file("sample.cache");
        skinthunder::saveSampleCache(cacheFile, root);
    }

    std::string samples;
    std::string cacheFile;
    std::vector<std::uint8_t> cacheBytes;

private:
    static void touch(const std::string& path) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            (void)::write(fd, "RIFF", 4);
            ::close(fd);
        }
    }

    skinthunder::test::TempDir dir;
};

GeneratedTree& tree() {
    static GeneratedTree generated;
    return generated;
}

std::size_t countItems(const TreeItem& item) {
    std::size_t count = item.childCount();
    for (const auto& child : item.children())
        count += countItems(*child);
    return count;
}

void BM_ScanTenThousandFiles(benchmark::State& state) {
    GeneratedTree& generated = tree();
    std::size_t items = 0;
    for (auto _ : state) {
        TreeItem root(skinthunder::kSampleBrowserRootName, true);
        skinthunder::scanSampleFolder(generated.samples, root, {});
        items = countItems(root);
        benchmark::DoNotOptimize(items);
    }
    state.counters["items"] = static_cast<double>(items);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(items));
}
BENCHMARK(BM_ScanTenThousandFiles)->Unit(benchmark::kMillisecond);

void BM_ReadCacheFileAtOpen(benchmark::State& state) {
    GeneratedTree& generated = tree();
    for (auto _ : state) {
        TreeItem root(skinthunder::kSampleBrowserRootName, true);
        root.expanded = true;
        const bool loaded = skinthunder::loadSampleCache(generated.cacheFile, root);
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["bytes"] = static_cast<double>(generated.cacheBytes.size());
}
BENCHMARK(BM_ReadCacheFileAtOpen)->Unit(benchmark::kMillisecond);

void BM_ParseCacheBytes(benchmark::State& state) {
    GeneratedTree& generated = tree();
    for (auto _ : state) {
        TreeItem root(skinthunder::kSampleBrowserRootName, true);
        root.expanded = true;
        const bool loaded =
            skinthunder::deserializeSampleCache(generated.cacheBytes.data(), generated.cacheBytes.size(), root);
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(BM_ParseCacheBytes)->Unit(benchmark::kMillisecond);

// A cache at the bounds: 512 folders of 127 files each (65,536 items), paths just long enough
// that the records fill the 8 MiB, written as a scan would write it.
std::string numbered(const char* text, int n, std::size_t width) {
    const std::string digits = std::to_string(n);
    return text + std::string(width - digits.size(), '0') + digits;
}

class LargestCache {
public:
    LargestCache() : root(skinthunder::kSampleBrowserRootName, true) {
        // A file's record takes 16 + 13 (name) + base + 30 (path) bytes, a folder's 16 + 11 +
        // base + 12: a base of 69 characters makes the whole cache just below 8 MiB.
        const std::string base = "/home/someone/Music/Sample Libraries/" + std::string(32, 'x');
        for (int f = 0; f < 512; ++f) {
            auto folder = std::make_unique<TreeItem>(numbered("Folder ", f, 4), true);
            folder->path = base + "/" + folder->name;
            for (int i = 0; i < 127; ++i) {
                auto file = std::make_unique<TreeItem>(numbered("Snare hit ", i, 3), false);
                file->path = folder->path + "/" + file->name + ".wav";
                folder->addChild(std::move(file));
            }
            root.addChild(std::move(folder));
        }
        size = skinthunder::measureSampleTree(root);
        path = dir.file("sample.cache");
        written = skinthunder::saveSampleCache(path, root);
    }
    TreeItem root;
    std::string path;
    skinthunder::SampleTreeSize size;
    std::size_t written = 0;

private:
    skinthunder::test::TempDir dir;
};

LargestCache& largestCache() {
    static LargestCache cache;
    return cache;
}

void BM_ReadLargestCacheAtOpen(benchmark::State& state) {
    LargestCache& cache = largestCache();
    if (cache.written == 0) {
        state.SkipWithError("the cache was not written: beyond the bounds");
        return;
    }
    for (auto _ : state) {
        TreeItem root(skinthunder::kSampleBrowserRootName, true);
        root.expanded = true;
        const bool loaded = skinthunder::loadSampleCache(cache.path, root);
        benchmark::DoNotOptimize(loaded);
        state.PauseTiming();  // releasing the tree is not part of reading it
        root.clearChildren();
        state.ResumeTiming();
    }
    state.counters["items"] = static_cast<double>(cache.size.items);
    state.counters["bytes"] = static_cast<double>(cache.written);
}
BENCHMARK(BM_ReadLargestCacheAtOpen)->Unit(benchmark::kMillisecond);

// What the UI thread spends on a cache of that size at the editor's open: the file is read and
// parsed by the browser's own thread; the UI thread's polls (timed here, all of them) attach
// the finished tree and rebuild the rows.
void BM_AttachLargestCacheOnTheUiThread(benchmark::State& state) {
    LargestCache& cache = largestCache();
    for (auto _ : state) {
        skinthunder::SampleBrowserModel model(std::string("/nonexistent"), cache.path);
        model.start({});
        double seconds = 0.0;
        while (model.busy()) {
            const auto begin = std::chrono::steady_clock::now();
            model.poll();
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_AttachLargestCacheOnTheUiThread)->UseManualTime()->Unit(benchmark::kMillisecond);

// What the end of a scan of that size costs: the cache written (serialised, then replaced on
// the disk without waiting for it).
void BM_WriteLargestCache(benchmark::State& state) {
    LargestCache& cache = largestCache();
    for (auto _ : state) {
        const std::size_t written = skinthunder::saveSampleCache(cache.path, cache.root);
        benchmark::DoNotOptimize(written);
    }
}
BENCHMARK(BM_WriteLargestCache)->Unit(benchmark::kMillisecond);

// Releasing a tree of that size (closing the editor).
void BM_ReleaseLargestTree(benchmark::State& state) {
    LargestCache& cache = largestCache();
    for (auto _ : state) {
        state.PauseTiming();
        TreeItem root(skinthunder::kSampleBrowserRootName, true);
        skinthunder::loadSampleCache(cache.path, root);
        state.ResumeTiming();
        root.clearChildren();
    }
}
BENCHMARK(BM_ReleaseLargestTree)->Unit(benchmark::kMillisecond);

void BM_RefuseSparseHugeCache(benchmark::State& state) {
    skinthunder::test::TempDir dir;
    const std::string path = dir.file("sample.cache");
    skinthunder::test::makeSparseFile(path, std::int64_t{4} << 30);
    for (auto _ : state) {
        TreeItem root(skinthunder::kSampleBrowserRootName, true);
        const bool loaded = skinthunder::loadSampleCache(path, root);
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(BM_RefuseSparseHugeCache)->Unit(benchmark::kMicrosecond);

void BM_ScanFanOutLinks(benchmark::State& state) {
    skinthunder::test::TempDir dir;
    skinthunder::test::makeFanOutTree(dir.file("Samples"), 12, 4, "level", ".wav");
    std::size_t items = 0;
    for (auto _ : state) {
        TreeItem root(skinthunder::kSampleBrowserRootName, true);
        skinthunder::scanSampleFolder(dir.file("Samples"), root, {});
        items = countItems(root);
    }
    state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_ScanFanOutLinks)->Unit(benchmark::kMicrosecond);

// Preset trees of `folders` folders of `presets` files each, walked as the editor does when it
// is made and when its window opens (the list and the menu's tree).
void BM_PresetTreeWalk(benchmark::State& state) {
    const auto folders = static_cast<int>(state.range(0));
    const auto presets = static_cast<int>(state.range(1));
    skinthunder::test::TempDir dir;
    const std::string root = dir.file("Presets");
    ::mkdir(root.c_str(), 0700);
    for (int f = 0; f < folders; ++f) {
        const std::string folder = root + "/Bank " + std::to_string(f);
        ::mkdir(folder.c_str(), 0700);
        for (int p = 0; p < presets; ++p) {
            const int fd = ::open((folder + "/Preset " + std::to_string(p) + ".vstpreset").c_str(),
                                  O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0)
                ::close(fd);
        }
    }
    std::size_t listed = 0;
    for (auto _ : state) {
        listed = skinthunder::presetList(skinthunder::scanPresetTree(root)).size();
        benchmark::DoNotOptimize(listed);
    }
    state.counters["presets"] = static_cast<double>(listed);
}
BENCHMARK(BM_PresetTreeWalk)->Args({10, 50})->Args({64, 31})->Args({256, 31})->Unit(benchmark::kMillisecond);

}  // namespace
