#pragma once

// The files of an update as the configurator leaves them: the firmware in a
// MASTER folder, the banks in a project's bin folder, and the request the
// update window makes for them. Tests and the transfer benchmark run the job
// built from it, exactly as the configurator writes it.

#include "device/crc32.h"
#include "update/update_job.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace lantrov::device::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Random_Bytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

inline void Write_File(const std::filesystem::path& path, const Bytes& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Writes folder/MASTER/SimQ7R41.sim and folder/PROJECT/bin/bank{1,2}.bin.
inline update::TUpdate_Request Job_Files(const std::filesystem::path& folder, const std::string& address,
                                         int option, bool read_back, const Bytes& firmware, const Bytes& bank1,
                                         const Bytes& bank2)
{
    update::TUpdate_Request request;
    request.IP_Address_Dev = address;
    request.Update_Option = option;
    request.Read_Back = read_back;
    request.Master_Dir = (folder / "MASTER").string();
    request.Project_Dir = (folder / "PROJECT").string();
    Write_File(request.Master_Dir + "/SimQ7R41.sim", firmware);
    Write_File(request.Project_Dir + "/bin/bank1.bin", bank1);
    Write_File(request.Project_Dir + "/bin/bank2.bin", bank2);
    return request;
}

// The device memory after the job of the "Firmware + Configuration" option:
// erased, with the three files at their addresses and the CSS record the
// firmware's operation writes (store command, then the firmware's start,
// length and CRC-32).
inline Bytes Expected_Memory(const Bytes& firmware, const Bytes& bank1, const Bytes& bank2)
{
    Bytes memory(0x100000, 0xFF);
    std::copy(firmware.begin(), firmware.end(), memory.begin() + 0x08000);
    std::copy(bank1.begin(), bank1.end(), memory.begin() + 0x07000);
    std::copy(bank2.begin(), bank2.end(), memory.begin() + 0x80000);
    const std::uint32_t crc = Crc32(firmware);
    const std::uint32_t size = static_cast<std::uint32_t>(firmware.size());
    const Bytes css{0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00,
                    std::uint8_t(size >> 24), std::uint8_t(size >> 16), std::uint8_t(size >> 8), std::uint8_t(size),
                    std::uint8_t(crc >> 24), std::uint8_t(crc >> 16), std::uint8_t(crc >> 8), std::uint8_t(crc)};
    std::copy(css.begin(), css.end(), memory.begin() + 0x07A00);
    return memory;
}

// A link to the simulator, impaired by its options, and whether the job reads back.
struct Link_Case {
    const char* name;
    std::vector<std::string> impairments;
    bool read_back;
};

}  // namespace lantrov::device::testing
