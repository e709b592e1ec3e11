#pragma once

#include <cstddef>

namespace lantrov {

// The largest file the program reads of each kind. A larger file is refused
// as unreadable before anything is allocated for it, so a huge or endless file
// can neither exhaust memory nor hold the program.
inline constexpr std::size_t Settings_File_Limit = 4u << 20;
inline constexpr std::size_t Language_File_Limit = 8u << 20;
inline constexpr std::size_t Project_File_Limit = 64u << 20;  // ParGen.xml, OPC_UA_Client.xml
inline constexpr std::size_t Bank_File_Limit = 1u << 20;      // a bank image is at most 128 KiB

}  // namespace lantrov
