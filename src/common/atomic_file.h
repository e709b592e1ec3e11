#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lantrov {

// Replaces the file at `path` with `content`: the bytes go to a temporary file
// in the same folder, are flushed to disk, and the temporary file is renamed
// over `path`. On any failure the old file is untouched, the temporary file is
// removed, and an Error names the path and the system's reason.
// A symbolic link is followed: the file it leads to is replaced in its own
// folder and the link stays. An existing file the user may not write, or
// that has no write permission at all, is refused and left as it is.
void Write_File_Atomically(const std::string& path, std::string_view content);

// Replaces several files as one: every content is written and flushed to its
// temporary file first, and only when all are complete are they renamed over
// their targets, so a failure while writing leaves every old file in place.
void Write_Files_Atomically(const std::vector<std::pair<std::string, std::string_view>>& files);

// Reads a whole regular file of at most `limit` bytes (see file_limits.h).
// A file that is missing, not a regular file, unreadable or larger throws an
// Error naming the path and the reason.
std::string Read_File(const std::string& path, std::size_t limit);

}  // namespace lantrov
