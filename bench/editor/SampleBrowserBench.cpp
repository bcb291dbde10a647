// The sample browser's disk work: a folder scan of a generated tree of 10,000 sample
// files (10 folders x 10 sub-folders x 100 files, plus a text file in each sub-folder
// that the scan must judge and leave out), on a warm file-system cache, and reading
// the cache file of that tree at the editor's open (the file read and the parse), and
// the parse alone.

#include <benchmark/benchmark.h>

#include "editor/SampleCache.h"
#include "editor/SampleFolderScan.h"
#include "tests/support/TempDir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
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

}  // namespace
