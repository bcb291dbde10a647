#include "editor/SampleFolderScan.h"

#include "editor/FolderListing.h"
#include "platform/os/StringFunctions.h"

#include <vector>

namespace skinthunder {

namespace {

bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool stopped(const SampleScanOptions& options) {
    return options.stop && options.stop->load(std::memory_order_relaxed);
}

bool scanInto(const std::string& folder, TreeItem& into, const SampleScanOptions& options, FolderChain& chain) {
    if (stopped(options))
        return false;
    std::vector<FolderEntry> entries;
    os::FileStatus self;
    if (!listFolderForWalk(folder, entries, &self) || !chain.enter(self))
        return true;
    bool complete = true;
    for (FolderEntry& entry : entries) {
        if (stopped(options)) {
            complete = false;
            break;
        }
        if (entry.status.kind == os::FileKind::directory) {
            auto sub = std::make_unique<TreeItem>(std::string(), true);
            complete = scanInto(entry.path, *sub, options, chain);
            if (sub->childCount() > 0) {
                sub->name = entry.name;
                sub->path = std::move(entry.path);
                into.addChild(std::move(sub));
                if (options.folderAdded)
                    options.folderAdded(entry.name);
            }
            if (!complete)
                break;
        } else if (entry.status.kind == os::FileKind::regular && isSampleFileName(entry.name)) {
            if (options.sizeCheck && entry.status.size >= kMaxSampleFileBytes)
                continue;
            auto file = std::make_unique<TreeItem>(os::fileStem(entry.path), false);
            file->path = std::move(entry.path);
            into.addChild(std::move(file));
        }
    }
    chain.leave();
    return complete;
}

}  // namespace

bool isSampleFileName(std::string_view name) {
    return endsWith(name, ".wav") || endsWith(name, ".aif") || endsWith(name, ".aiff");
}

bool scanSampleFolder(const std::string& folder, TreeItem& into, const SampleScanOptions& options) {
    if (!into.folder)
        return true;
    FolderChain chain;
    return scanInto(folder, into, options, chain);
}

}  // namespace skinthunder
