#pragma once

#include "editor/TreeItem.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The sample browser's folder scan: a pure function of a folder's contents that builds
// a private tree, safe to run on any thread.
//
// Entries follow listFolderForWalk (hidden entries and "__MACOSX"/"__macosx" folders
// left out, by name). A sample file is a regular file whose name ends with ".wav",
// ".aif" or ".aiff" (case counts: "Kick.WAV" does not); it becomes a file item named by
// its stem. A folder becomes a folder item when it holds at least one sample file at
// some depth; empty folders are dropped. Folder links are followed but never into a
// folder the scan is already inside, and at most kMaxFolderWalkDepth levels deep.
// Only folders are opened, so a pipe or device never blocks the scan.
namespace skinthunder {

// Files of this size or larger are left out by scans with the size check.
inline constexpr std::int64_t kMaxSampleFileBytes = 8388608;

bool isSampleFileName(std::string_view name);

struct SampleScanOptions {
    bool sizeCheck = false;  // leave out files of kMaxSampleFileBytes or more
    // Stops the scan when set: each folder tests it before it is listed and between
    // its entries. Null: never stopped.
    const std::atomic<bool>* stop = nullptr;
    // Called on the scanning thread with the name of each folder item that was added.
    std::function<void(const std::string& name)> folderAdded;
};

// Scans `folder` and appends what it holds to `into` (a folder item). False when the
// scan was stopped (then `into` holds what was found so far); true otherwise, also when
// the folder cannot be listed (then nothing is added).
bool scanSampleFolder(const std::string& folder, TreeItem& into, const SampleScanOptions& options);

}  // namespace skinthunder
