#pragma once

#include "device/run_update.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lantrov::device {

// One operation of a running job as the updater shows it.
struct Operation_State {
    enum class Stage { Waiting, Running, Done, Failed };
    std::string label;        // "Operation 1 (firmware at 0x08000)"
    std::uint64_t done = 0;   // bytes written, then bytes read back
    std::uint64_t total = 0;  // the file's size, twice when it is read back
    Stage stage = Stage::Waiting;
};

struct Run_State {
    std::string title;   // the job's Title
    std::string device;  // the job's device address as written
    std::vector<Operation_State> operations;
    std::vector<std::string> log;  // every line so far, oldest first
    bool finished = false;
    bool success = false;  // every operation done, and verified where read-back was asked
    std::string failure;   // what failed, naming the job or the operation; empty unless failed

    std::uint64_t Done() const;
    std::uint64_t Total() const;
};

// Carries out the job file of the updater on a thread of its own, so that a
// window can show how far it got and stay responsive. Every way a run ends
// (a job that cannot be read, a job refused before anything is sent, a device
// that fails or stops answering, a cancel) ends it with log lines that name
// the job or the operation.
class Update_Runner {
public:
    // `echo` also gets every log line as it is added, on the thread that adds it.
    using Line_Callback = std::function<void(const std::string&)>;

    explicit Update_Runner(Line_Callback echo = {}, Link_Settings settings = {});
    ~Update_Runner();  // cancels a run under way and waits for it
    Update_Runner(const Update_Runner&) = delete;
    Update_Runner& operator=(const Update_Runner&) = delete;

    // Reads the job at `job_path` and checks it against the device and its
    // files here, so the operations are known on return; only a job that can
    // be carried out goes on to the transfer, on the runner's thread. Once.
    void Start(const std::string& job_path);
    // Ends the run at its next look at the flag (within about 50 ms) as failed.
    void Cancel();
    Run_State State() const;

private:
    void Add_Line(const std::string& line);  // with the lock held
    void Fail(const std::string& failure);
    void Transfer();

    Line_Callback echo_;
    Link_Settings settings_;
    TUpdate_Job job_;
    std::vector<std::vector<std::uint8_t>> files_;
    std::atomic<bool> cancel_{false};
    mutable std::mutex mutex_;
    Run_State state_;
    std::thread worker_;
};

}  // namespace lantrov::device
