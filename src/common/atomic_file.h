#pragma once

#include <string>
#include <string_view>

namespace lantrov {

// Replaces the file at `path` with `content`: the bytes go to a temporary file
// in the same folder, are flushed to disk, and the temporary file is renamed
// over `path`. On any failure the old file is untouched, the temporary file is
// removed, and an Error names the path and the system's reason.
void Write_File_Atomically(const std::string& path, std::string_view content);

// Reads a whole file. Throws an Error naming the path and the reason.
std::string Read_File(const std::string& path);

}  // namespace lantrov
