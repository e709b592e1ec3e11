/*
 * Runs an update job against one or more devices. Run_Update checks the job and loads its files.
 * Run_Checked_Update opens one Device_Link per device address, all sharing one random session
 * number, and runs the operations in order through Run_Operation. Each operation sends, in a fixed
 * order, the mode changes, session open, unlock, erase, chunked writes, a CRC-checked finish, an
 * optional read-back, and the CSS and internal-data records. The first Error stops the job and
 * becomes an Update_Result naming the operation.
 */
#include "device/run_update.h"

#include "device/crc32.h"
#include "device/device_address.h"

#include <map>
#include <memory>
#include <random>

namespace lantrov::device {

namespace {

Request Ask(Command command, std::uint32_t address = 0, std::uint32_t argument = 0, std::vector<std::uint8_t> data = {})
{
    return {command, address, argument, std::move(data)};
}

// Splits the range into requests of at most Chunk_Size bytes at increasing addresses. With a file,
// each request carries its bytes; without one, each carries its length as the argument. A size of
// 0 gives no requests.
std::vector<Request> Chunk_Requests(Command command, std::uint32_t start, std::size_t size,
                                    const std::vector<std::uint8_t>* file)
{
    std::vector<Request> requests;
    for (std::size_t offset = 0; offset < size; offset += Chunk_Size) {
        const std::size_t length = std::min(Chunk_Size, size - offset);
        Request r = Ask(command, static_cast<std::uint32_t>(start + offset));
        if (file != nullptr) r.data.assign(file->begin() + static_cast<std::ptrdiff_t>(offset),
                                           file->begin() + static_cast<std::ptrdiff_t>(offset + length));
        else r.argument = static_cast<std::uint32_t>(length);
        requests.push_back(std::move(r));
    }
    return requests;
}

// Opens the session on the boot port, or on the secondary boot port when the
// first stays silent; gives the port that answered.
std::uint16_t Open_Boot_Port(Device_Link& link, std::uint16_t port, std::uint16_t port_sec)
{
    try {
        link.Exchange_One(port, Ask(Command::Open_Session));
        return port;
    }
    catch (const Link_Error& e) {
        // Only silence on the first port leads to the secondary one; any other failure, or a
        // missing or identical secondary port, is rethrown.
        if (e.kind() != Link_Error::Kind::No_Answer || port_sec == 0 || port_sec == port) throw;
    }
    link.Exchange_One(port_sec, Ask(Command::Open_Session));
    return port_sec;
}

void Run_Operation(const TUpdate_Job& job, std::size_t index, const std::vector<std::uint8_t>& file,
                   Device_Link& link, const Progress_Callback& progress)
{
    const TUpdate_Operation& op = job.Operations[index];
    const std::uint32_t size = static_cast<std::uint32_t>(file.size());
    // Total is the size twice when read-back is asked, matching the two progress loops below.
    Update_Progress shown{index, 0, std::uint64_t(size) * (op.Read_Back ? 2 : 1)};
    auto report = [&] {
        if (progress) progress(shown);
    };
    // The first report, with nothing done, comes before any request is sent.
    report();

    if (op.GoToBoot_Before) {
        // Going to boot is asked of the application port, in a session opened there first.
        link.Exchange_One(job.Application_Port, Ask(Command::Open_Session));
        link.Exchange_One(job.Application_Port, Ask(Command::Go_To_Boot));
    }
    // An operation's own ports replace the job's when they are nonzero.
    const std::uint16_t port = Open_Boot_Port(link, op.Port != 0 ? op.Port : job.Boot_Port,
                                              op.Port_Sec != 0 ? op.Port_Sec : job.Boot_Port_Sec);
    if (op.GoToApp_Before) link.Exchange_One(port, Ask(Command::Go_To_App));
    // Keys are sent after every mode change, because the device model re-locks its memory on
    // Go_To_Boot and Go_To_App.
    if (op.Protection_Enabled)
        for (const std::uint32_t key : job.Protections)
            link.Exchange_One(port, Ask(Command::Unlock, job.Address_Protection, key));
    // The erase covers exactly the file's size from the start address.
    if (op.Erase_Memory) link.Exchange_One(port, Ask(Command::Erase, op.Start_Address, size));

    const std::vector<Request> writes = Chunk_Requests(Command::Write, op.Start_Address, size, &file);
    link.Exchange(port, writes, [&](std::size_t i, const Datagram&) {
        // Progress grows by each answered chunk's byte count.
        shown.done += writes[i].data.size();
        report();
    });

    // The device compares its memory with the file's CRC-32 before it counts
    // the write as complete: a chunk stored wrongly fails here even without read-back.
    const std::uint32_t crc = Crc32(file);
    std::vector<std::uint8_t> crc_bytes;
    Put_U32(crc_bytes, crc);
    try {
        link.Exchange_One(port, Ask(Command::Finish_Write, op.Start_Address, size, crc_bytes));
    }
    catch (const Link_Error& e) {
        // Only a CRC mismatch becomes the message about the file; every other link failure passes
        // through unchanged.
        if (e.status() != Status::Verify_Failed) throw;
        throw Error("the device memory from " + Hex_Address(op.Start_Address) +
                    " differs from the file after writing (CRC-32 check)");
    }

    if (op.Read_Back) {
        const std::vector<Request> reads = Chunk_Requests(Command::Read, op.Start_Address, size, nullptr);
        link.Exchange(port, reads, [&](std::size_t i, const Datagram& answer) {
            // The request's address gives the chunk's offset in the file.
            const std::size_t offset = reads[i].address - op.Start_Address;
            // A short answer fails the same way as differing bytes.
            if (answer.data.size() != reads[i].argument ||
                !std::equal(answer.data.begin(), answer.data.end(), file.begin() + static_cast<std::ptrdiff_t>(offset)))
                throw Error("read back: the device memory at " + Hex_Address(reads[i].address) +
                            " differs from the file");
            shown.done += answer.data.size();
            report();
        });
    }

    if (op.Write_CSS) {
        // Start, size and CRC in the order the device model reads them; the device recomputes the
        // CRC over that region before storing the record.
        std::vector<std::uint8_t> record;
        Put_U32(record, op.Start_Address);
        Put_U32(record, size);
        Put_U32(record, crc);
        link.Exchange_One(port, Ask(Command::Write_Css, op.Address_CSS, op.Command_CSS, record));
    }
    if (op.Write_Internal_Data)
        link.Exchange_One(port, Ask(Command::Write_Internal_Data, op.WID_Address, op.WID_Command, op.WID_Data));
    if (op.GoToApp_After) link.Exchange_One(port, Ask(Command::Go_To_App));
}

}  // namespace

Update_Result Run_Update(const TUpdate_Job& job, const Progress_Callback& progress, const std::atomic<bool>* cancel,
                         const Link_Settings& settings)
{
    std::vector<std::vector<std::uint8_t>> files;
    // A refused job reports anything_sent false, since nothing has been sent yet.
    if (const auto refusal = Check_Job(job, files)) return {false, refusal->operation, refusal->message, false};
    return Run_Checked_Update(job, files, progress, cancel, settings);
}

Update_Result Run_Checked_Update(const TUpdate_Job& job, const std::vector<std::vector<std::uint8_t>>& files,
                                 const Progress_Callback& progress, const std::atomic<bool>* cancel,
                                 const Link_Settings& settings)
{
    // A fresh session number each run, so the device never takes this run's
    // requests for answered repeats of an earlier one.
    const std::uint32_t session = std::random_device{}();
    std::map<std::uint32_t, std::unique_ptr<Device_Link>> links;  // by device address
    for (std::size_t i = 0; i < job.Operations.size(); ++i) {
        const TUpdate_Operation& op = job.Operations[i];
        try {
            const std::uint32_t address =
                *Device_Address(op.IP_Address.empty() ? job.IP_Address_Dev : op.IP_Address);
            auto& link = links[address];
            // Operations on the same device address reuse the link created for the first of them.
            if (!link) link = std::make_unique<Device_Link>(address, session, settings, cancel);
            Run_Operation(job, i, files[i], *link, progress);
        }
        catch (const Error& e) {
            // When the cancel flag is set at the time of failure, the message says "cancelled"
            // instead of the error text.
            const bool cancelled = cancel != nullptr && cancel->load();
            return {false, i, Operation_Label(job, i) + ": " + (cancelled ? std::string("cancelled") : e.what()), true};
        }
    }
    // An empty job succeeds without anything being sent.
    return {true, std::nullopt, {}, !job.Operations.empty()};
}

}  // namespace lantrov::device
