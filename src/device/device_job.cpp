#include "device/device_job.h"

#include "common/atomic_file.h"
#include "common/error.h"
#include "device/device_address.h"
#include "device/device_model.h"

#include <cstdio>

namespace lantrov::device {

namespace {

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
    if (size == 0) return file + " is empty";
    const std::string has = file + " has " + std::to_string(size) + " bytes";
    switch (start) {
    case Firmware_Start:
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
    return std::uint64_t(start) + size <= Device_Model::Memory_Size;
}

}  // namespace

std::string Operation_Label(const Update_Job& job, std::size_t index)
{
    std::string label = "Operation " + std::to_string(index + 1);
    if (index < job.operations.size()) {
        const std::uint32_t start = job.operations[index].start_address;
        const char* region = Region_Name(start);
        label += " (" + std::string(region != nullptr ? region : "write") + " at " + Hex_Address(start) + ")";
    }
    return label;
}

std::optional<Job_Refusal> Check_Job(const Update_Job& job, std::vector<std::vector<std::uint8_t>>& files)
{
    files.clear();
    if (!Parse_Device_Address(job.device_address))
        return Job_Refusal{std::nullopt, "The device address \"" + job.device_address +
                                             "\" is not four decimal numbers from 0 to 255 joined by dots"};
    for (std::size_t i = 0; i < job.operations.size(); ++i) {
        const Update_Operation& op = job.operations[i];
        auto refuse = [&](const std::string& why) { return Job_Refusal{i, Operation_Label(job, i) + ": " + why}; };
        if (!op.ip_address.empty() && !Parse_Device_Address(op.ip_address))
            return refuse("the device address \"" + op.ip_address + "\" is not four decimal numbers from 0 to 255");
        std::string content;
        try {
            content = Read_File(op.file_path, Device_Model::Memory_Size);
        }
        catch (const Error& e) {
            return refuse(e.what());
        }
        if (auto wrong = Check_Region(op.start_address, content.size(), op.file_path)) return refuse(*wrong);
        if (op.write_css && !Fits_Memory(op.css_address, 16))
            return refuse("the CSS address " + Hex_Address(op.css_address) + " lies outside the device memory");
        if (op.write_internal_data) {
            if (op.wid_data.empty() || op.wid_data.size() > Device_Model::Max_Internal_Data)
                return refuse("the internal data must be 1 to " + std::to_string(Device_Model::Max_Internal_Data) +
                              " bytes");
            if (!Fits_Memory(op.wid_address, op.wid_data.size()))
                return refuse("the internal-data address " + Hex_Address(op.wid_address) + " lies outside the device memory");
        }
        files.emplace_back(content.begin(), content.end());
    }
    return std::nullopt;
}

}  // namespace lantrov::device
