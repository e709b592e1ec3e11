/*
 * Checks an update job against the device's regions before anything is sent, and labels its
 * operations for messages. Check_Job first tests the job's address. It then takes each operation
 * in order: its own address, its file, the file's size for the region its start address names, and
 * the CSS and internal-data ranges, returning at the first problem. `files` is cleared first and
 * gains an entry for an operation only after all of that operation's checks pass, so on success
 * files[i] holds operation i's bytes.
 */
#include "device/device_job.h"

#include "common/atomic_file.h"
#include "common/error.h"
#include "device/device_address.h"
#include "device/device_model.h"

#include <cstdio>

namespace lantrov::device {

namespace {

// Addresses that start no region give null, which Operation_Label shows as "write".
const char* Region_Name(std::uint32_t start)
{
    switch (start) {
    case Firmware_Start: return "firmware";
    case Bank1_Start: return "bank 1";
    case Bank2_Start: return "bank 2";
    default: return nullptr;
    }
}

// The first thing wrong with `size` bytes at `start`, or nothing.
std::optional<std::string> Check_Region(std::uint32_t start, std::size_t size, const std::string& path)
{
    const std::string file = "the file \"" + path + "\"";
    // An empty file is refused whatever its start address.
    if (size == 0) return file + " is empty";
    const std::string has = file + " has " + std::to_string(size) + " bytes";
    switch (start) {
    case Firmware_Start:
        // The firmware may be up to 0x78000 (491520) bytes; one byte more would end at 0x80000,
        // the start of bank 2.
        if (size > Firmware_End - Firmware_Start)
            return has + "; from " + Hex_Address(start) + " it would end at " + Hex_Address(static_cast<std::uint32_t>(start + size - 1)) +
                   ", but the firmware must end below " + Hex_Address(Firmware_End);
        return std::nullopt;
    case Bank1_Start:
        if (size != Bank1_Size) return has + ", but bank 1 is exactly " + std::to_string(Bank1_Size) + " bytes";
        return std::nullopt;
    case Bank2_Start:
        if (size > Bank2_Max_Size) return has + ", but bank 2 holds at most " + std::to_string(Bank2_Max_Size) + " bytes";
        return std::nullopt;
    default:
        return "no region of the device starts at " + Hex_Address(start) + " (firmware " + Hex_Address(Firmware_Start) + ", bank 1 " +
               Hex_Address(Bank1_Start) + ", bank 2 " + Hex_Address(Bank2_Start) + ")";
    }
}

bool Fits_Memory(std::uint32_t start, std::size_t size)
{
    // Summed in 64 bits so that a start near the top of the 32-bit range cannot wrap round and
    // pass.
    return std::uint64_t(start) + size <= Device_Model::Memory_Size;
}

}  // namespace

std::string Operation_Label(const TUpdate_Job& job, std::size_t index)
{
    // Numbered from 1: index 1 at 0x07000 gives "Operation 2 (bank 1 at 0x07000)"; an index past
    // the operations gives the number alone.
    std::string label = "Operation " + std::to_string(index + 1);
    if (index < job.Operations.size()) {
        const std::uint32_t start = job.Operations[index].Start_Address;
        const char* region = Region_Name(start);
        label += " (" + std::string(region != nullptr ? region : "write") + " at " + Hex_Address(start) + ")";
    }
    return label;
}

std::optional<Job_Refusal> Check_Job(const TUpdate_Job& job, std::vector<std::vector<std::uint8_t>>& files)
{
    files.clear();
    if (!Device_Address(job.IP_Address_Dev))
        return Job_Refusal{std::nullopt, "The device address \"" + job.IP_Address_Dev +
                                             "\" is not four decimal numbers from 0 to 255 joined by dots"};
    for (std::size_t i = 0; i < job.Operations.size(); ++i) {
        const TUpdate_Operation& op = job.Operations[i];
        auto refuse = [&](const std::string& why) { return Job_Refusal{i, Operation_Label(job, i) + ": " + why}; };
        // An operation's own address may be empty; only a non-empty one must parse.
        if (!op.IP_Address.empty() && !Device_Address(op.IP_Address))
            return refuse("the device address \"" + op.IP_Address + "\" is not four decimal numbers from 0 to 255");
        std::string content;
        try {
            // The limit is the device memory size; any Error that Read_File throws becomes this
            // operation's refusal, worded by the error.
            content = Read_File(op.FileName, Device_Model::Memory_Size);
        }
        catch (const Error& e) {
            return refuse(e.what());
        }
        if (auto wrong = Check_Region(op.Start_Address, content.size(), op.FileName)) return refuse(*wrong);
        // A CSS record is checked as 16 bytes at its address.
        if (op.Write_CSS && !Fits_Memory(op.Address_CSS, 16))
            return refuse("the CSS address " + Hex_Address(op.Address_CSS) + " lies outside the device memory");
        if (op.Write_Internal_Data) {
            if (op.WID_Data.empty() || op.WID_Data.size() > Device_Model::Max_Internal_Data)
                return refuse("the internal data must be 1 to " + std::to_string(Device_Model::Max_Internal_Data) +
                              " bytes");
            if (!Fits_Memory(op.WID_Address, op.WID_Data.size()))
                return refuse("the internal-data address " + Hex_Address(op.WID_Address) + " lies outside the device memory");
        }
        files.emplace_back(content.begin(), content.end());
    }
    return std::nullopt;
}

}  // namespace lantrov::device
