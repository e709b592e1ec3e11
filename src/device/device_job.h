#pragma once

#include "update/update_job.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lantrov::device {

// The job the device client carries out is the update job as the configurator
// writes it and Read_Update_Job reads it (src/update/update_job.h): one record
// for the writer, the reader and the client. What each value does on the
// device is in docs/device_protocol.md.
using update::TUpdate_Job;
using update::TUpdate_Operation;

// The device's regions a file may be written to, by start address.
inline constexpr std::uint32_t Firmware_Start = 0x08000;
inline constexpr std::uint32_t Firmware_End = 0x80000;  // the firmware's last byte lies below
inline constexpr std::uint32_t Bank1_Start = 0x07000;
inline constexpr std::uint32_t Bank1_Size = 2048;
inline constexpr std::uint32_t Bank2_Start = 0x80000;
inline constexpr std::uint32_t Bank2_Max_Size = 131072;

// Why a job is refused before anything is sent.
struct Job_Refusal {
    std::optional<std::size_t> operation;  // index into the operations; none for the job as a whole
    std::string message;                   // names the operation
};

// "operation 2 (bank 1 at 0x07000)"
std::string Operation_Label(const TUpdate_Job& job, std::size_t index);

// Reads every operation's file and checks the job against the device: the
// addresses, the files (present, readable, not empty) and their regions
// (firmware from 0x08000 ending below 0x80000, bank 1 exactly 2048 bytes at
// 0x07000, bank 2 at most 131072 bytes at 0x80000), the CSS and internal-data
// records. Gives the first refusal; otherwise fills `files` with the bytes of
// each operation, in order.
std::optional<Job_Refusal> Check_Job(const TUpdate_Job& job, std::vector<std::vector<std::uint8_t>>& files);

}  // namespace lantrov::device
