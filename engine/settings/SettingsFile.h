#pragma once

#include "engine/settings/SettingsData.h"

#include <cstdint>
#include <functional>
#include <string>

namespace skinthunder {

// The largest settings file read or written: 1 MiB. A large real file (16 strip folders of
// 176-byte paths, the editor's keys and 500 open browser folders) takes 12 KiB; 16 folders
// of the longest path the system opens (4 KiB) take 64 KiB. A larger file is refused before
// a byte is read, whatever its size (a sparse file of gigabytes costs nothing to make), as a
// file that cannot be read; a write whose text would be larger fails.
inline constexpr std::int64_t kMaxSettingsFileBytes = std::int64_t{1} << 20;

// One INI settings file, named by its UTF-8 path. It holds nothing else: every call
// opens the file, does its work and closes it.
//
// File format: plain 8-bit text. A line whose first non-blank character is ";" is a
// comment; "[name]" opens a section (a ";" remark after it is ignored); key "=" value
// sets a key of the current section ("\=" inside a key stands for an "=" of the key; a
// ";" inside a value belongs to the value; key and value are trimmed); key lines before
// the first section are ignored. An optional UTF-8 byte-order mark is read over and kept
// by updates. Lines are written with CR LF and read with either line end.
//
// Safety of writes:
//  - An existing file that cannot be read completely is never overwritten; one larger
//    than kMaxSettingsFileBytes counts as such a file.
//  - No write makes a file larger than kMaxSettingsFileBytes: the text this system writes
//    can always be read back.
//  - The new text goes to a temporary file in the same folder that then replaces the
//    old file by rename; the old file is never truncated in place, so a reader sees the
//    old or the new text, never a mixture.
//  - write() and modify() hold a process-wide mutex and an exclusive advisory lock
//    (flock) on the lock file <path>.lock, so two writers in two threads or in two
//    plug-in instances never interleave. read() takes no lock (a rename is atomic).
//  - A read-modify-write cycle made of separate read() and write() calls can still lose
//    another writer's update that lands between them (and write() then drops sections
//    that appeared in the file meanwhile). Use modify(), which holds the locks across
//    the read, the change and the write.
// When the lock file cannot be created (the folder is missing or read-only) the
// process-wide mutex alone serialises writers; the write itself then normally fails too.
class SettingsFile {
public:
    explicit SettingsFile(std::string path);

    const std::string& path() const { return filePath; }
    std::string lockFilePath() const { return filePath + ".lock"; }

    // Clears `data`, then fills it from the file. False when the path is empty or the
    // file cannot be opened or read, or is larger than kMaxSettingsFileBytes (then `data`
    // stays empty); true otherwise, also for an empty file.
    bool read(SettingsData& data) const;

    // Writes `data`: fresh text when no file exists at the path, otherwise an update
    // that merges `data` into the existing text (SettingsFileUpdater), keeping comments,
    // blank lines, the order of sections and keys, the byte-order mark and the exact
    // text of unchanged lines. False when the existing file cannot be read or the new
    // file cannot be written or its text would be larger than kMaxSettingsFileBytes; the
    // old file is then untouched.
    bool write(const SettingsData& data) const;

    // Reads the file, lets `change` edit the data and writes it back, holding the locks
    // throughout, so overlapping modify() calls of any thread or process each see the
    // result of the one before. A missing file starts as empty data. When the file
    // exists but cannot be read, `change` is not called and false is returned; otherwise
    // the result is the write's. `change` runs while the locks are held: keep it short.
    // It may call read() or write() of this file (the locks are re-entrant for the
    // thread that holds them), but must not wait for another thread that writes
    // settings.
    bool modify(const std::function<void(SettingsData&)>& change) const;

private:
    bool writeLocked(const SettingsData& data) const;

    std::string filePath;
};

}  // namespace skinthunder
