#pragma once

#include "device/device_job.h"
#include "device/device_link.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace lantrov::device {

struct Update_Progress {
    std::size_t operation = 0;  // index into the job's operations
    std::uint64_t done = 0;     // bytes written, then bytes read back
    std::uint64_t total = 0;    // the file's size, twice when it is read back
};

struct Update_Result {
    bool success = false;
    std::optional<std::size_t> failed_operation;  // none: the job as a whole, or success
    std::string message;                          // what failed and why; empty on success
    bool anything_sent = false;                   // false when the job was refused beforehand
};

using Progress_Callback = std::function<void(const Update_Progress&)>;

// Carries out the job on the device, operation after operation; see
// docs/device_protocol.md for what each value does on the device. The job is
// checked first (Check_Job) and refused before anything is sent. Success only
// when every file is in the device memory as it is on disk: each write is
// confirmed by a CRC-32 the device computes over its memory, and read back
// byte by byte when the operation asks for it. `cancel` is looked at least
// every 50 ms; a cancelled job ends as a failure of the operation under way.
Update_Result Run_Update(const TUpdate_Job& job, const Progress_Callback& progress = {},
                         const std::atomic<bool>* cancel = nullptr, const Link_Settings& settings = {});

// Run_Update of a job Check_Job has accepted, with the files it read.
Update_Result Run_Checked_Update(const TUpdate_Job& job, const std::vector<std::vector<std::uint8_t>>& files,
                                 const Progress_Callback& progress = {}, const std::atomic<bool>* cancel = nullptr,
                                 const Link_Settings& settings = {});

}  // namespace lantrov::device
