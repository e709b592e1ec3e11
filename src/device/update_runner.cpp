/*
 * Runs one update job in the background for a window. Start loads and checks the job on the
 * caller's thread and creates one Operation_State per operation; only then does it start the
 * worker thread, which runs Transfer. Transfer calls Run_Checked_Update and turns its progress
 * reports and result into stage changes and log lines. Every change to state_ happens under
 * mutex_, and State returns a copy, so the window always reads a consistent snapshot.
 */
#include "device/update_runner.h"

#include "common/error.h"

#include <numeric>

namespace lantrov::device {

std::uint64_t Run_State::Done() const
{
    // Sums over all operations, so the overall bar includes the read-back bytes.
    return std::accumulate(operations.begin(), operations.end(), std::uint64_t{0},
                           [](std::uint64_t sum, const Operation_State& op) { return sum + op.done; });
}

std::uint64_t Run_State::Total() const
{
    return std::accumulate(operations.begin(), operations.end(), std::uint64_t{0},
                           [](std::uint64_t sum, const Operation_State& op) { return sum + op.total; });
}

Update_Runner::Update_Runner(Line_Callback echo, Link_Settings settings)
    : echo_(std::move(echo)), settings_(settings)
{
}

Update_Runner::~Update_Runner()
{
    // Cancel first, so the worker stops at its next check of the flag instead of running the job
    // to its end.
    Cancel();
    if (worker_.joinable()) worker_.join();
}

// The caller holds mutex_, so echo_ also runs under the lock.
void Update_Runner::Add_Line(const std::string& line)
{
    state_.log.push_back(line);
    if (echo_) echo_(line);
}

void Update_Runner::Fail(const std::string& failure)
{
    std::lock_guard lock(mutex_);
    // Fail is reached only before the worker starts, so nothing can have been sent.
    state_.failure = failure + ". Nothing was sent to the device.";
    Add_Line(state_.failure);
    state_.finished = true;
}

void Update_Runner::Start(const std::string& job_path)
{
    try {
        job_ = update::Load_Update_Job(job_path);
    }
    catch (const Error& e) {
        std::string message = e.what();
        // Drops one trailing period, so "bad file." becomes "bad file. Nothing was sent to the
        // device."
        if (!message.empty() && message.back() == '.') message.pop_back();
        Fail(message);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        state_.title = job_.Title;
        state_.device = job_.IP_Address_Dev;
        Add_Line("Update job " + job_path + ": device " + job_.IP_Address_Dev + ", " +
                 std::to_string(job_.Operations.size()) + " operation(s).");
        for (std::size_t i = 0; i < job_.Operations.size(); ++i)
            state_.operations.push_back({Operation_Label(job_, i), 0, 0, Operation_State::Stage::Waiting});
    }
    // An empty job is refused here instead of being run.
    if (job_.Operations.empty()) {
        Fail("The update job " + job_path + " holds no operation");
        return;
    }
    if (const auto refusal = Check_Job(job_, files_)) {
        {
            std::lock_guard lock(mutex_);
            if (refusal->operation) state_.operations[*refusal->operation].stage = Operation_State::Stage::Failed;
        }
        Fail(refusal->message);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < files_.size(); ++i)
            state_.operations[i].total = files_[i].size() * (job_.Operations[i].Read_Back ? 2u : 1u);
    }
    // job_ and files_ are complete before the thread starts; the worker reads them without the
    // lock.
    worker_ = std::thread([this] { Transfer(); });
}

void Update_Runner::Cancel()
{
    cancel_ = true;
}

Run_State Update_Runner::State() const
{
    std::lock_guard lock(mutex_);
    return state_;
}

void Update_Runner::Transfer()
{
    // Marks the operations before `next` done and `next` under way, once each.
    auto advance = [this](std::size_t next) {
        for (std::size_t i = 0; i < next && i < state_.operations.size(); ++i) {
            Operation_State& op = state_.operations[i];
            // Only Running entries become Done, so repeated calls log each completion once.
            if (op.stage != Operation_State::Stage::Running) continue;
            op.stage = Operation_State::Stage::Done;
            Add_Line(op.label + ": " + std::to_string(files_[i].size()) + " bytes written" +
                     (job_.Operations[i].Read_Back ? " and read back identical." : " and checked by the device."));
        }
        // Only a Waiting entry starts, so the many reports of one operation log its start once.
        if (next < state_.operations.size() && state_.operations[next].stage == Operation_State::Stage::Waiting) {
            state_.operations[next].stage = Operation_State::Stage::Running;
            Add_Line(state_.operations[next].label + ": sending " + job_.Operations[next].FileName + ".");
        }
    };
    const Update_Result result = Run_Checked_Update(
        job_, files_,
        [&](const Update_Progress& p) {
            // Runs on the worker thread from within the link's exchanges.
            std::lock_guard lock(mutex_);
            advance(p.operation);
            state_.operations[p.operation].done = p.done;
        },
        &cancel_, settings_);

    std::lock_guard lock(mutex_);
    if (result.success) {
        // Passing the count closes the last operation still running.
        advance(state_.operations.size());
        Add_Line("Update complete: every operation succeeded.");
    }
    else {
        // Earlier operations have already been marked Done by the progress reports.
        if (result.failed_operation) state_.operations[*result.failed_operation].stage = Operation_State::Stage::Failed;
        state_.failure = result.message + ".";
        Add_Line(state_.failure);
        Add_Line("Update failed.");
    }
    state_.finished = true;
    state_.success = result.success;
}

}  // namespace lantrov::device
