#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lantrov::device {

// One operation of the update job: a file written at a start address of the
// device, with what to do around it. Every value is the job's own, already
// converted from its text; the job's defaults are the ones given here.
struct Update_Operation {
    std::string file_path;
    std::uint32_t start_address = 0;
    bool protection_enabled = true;  // an empty element in the job means enabled
    bool go_to_boot_before = false;
    bool go_to_app_before = false;
    std::string ip_address;    // empty: the job's device address
    std::uint16_t port = 0;    // 0: the job's boot port
    std::uint16_t port_sec = 0;  // 0: the job's secondary boot port
    bool erase_memory = false;
    bool read_back = false;
    bool write_css = false;
    std::uint32_t css_address = 0x07A00;
    std::uint8_t css_command = 0x02;
    bool write_internal_data = false;
    std::uint32_t wid_address = 0x07810;
    std::uint8_t wid_command = 0x02;
    std::vector<std::uint8_t> wid_data{0x00, 0x00, 0x00, 0x01};
    bool go_to_app_after = false;
};

struct Update_Job {
    std::string device_address;  // as typed, e.g. "192.168.002.205"
    std::uint16_t application_port = 10000;
    std::uint16_t boot_port = 2008;
    std::uint16_t boot_port_sec = 2007;
    std::uint32_t protection_address = 0x07800;
    std::vector<std::uint32_t> protections{0x293};
    std::vector<Update_Operation> operations;
};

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
std::string Operation_Label(const Update_Job& job, std::size_t index);

// Reads every operation's file and checks the job against the device: the
// addresses, the files (present, readable, not empty) and their regions
// (firmware from 0x08000 ending below 0x80000, bank 1 exactly 2048 bytes at
// 0x07000, bank 2 at most 131072 bytes at 0x80000), the CSS and internal-data
// records. Gives the first refusal; otherwise fills `files` with the bytes of
// each operation, in order.
std::optional<Job_Refusal> Check_Job(const Update_Job& job, std::vector<std::vector<std::uint8_t>>& files);

}  // namespace lantrov::device
