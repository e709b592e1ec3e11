/*
 * Simulates the device side of the update protocol in memory. Receive decodes a request, checks it
 * against the open session, and replays a remembered answer when the sequence number repeats;
 * otherwise it passes the request to Execute. Execute changes the memory, the lock and the mode,
 * and fills the reply data. Each executed answer is encoded once and kept in a ring of
 * Remembered_Answers slots indexed by sequence number, so a retransmission gets the same bytes
 * back. Finish_Write records each region whose CRC matched, Read marks the bytes it returns inside
 * those regions, and Writes reports which regions were read back in full.
 */
#include "device/device_model.h"

#include "device/crc32.h"
#include "device/device_address.h"

#include <algorithm>

namespace lantrov::device {

// Memory starts filled with 0xFF, the same value Erase writes, and every answer slot starts
// unused.
Device_Model::Device_Model(std::function<void()> on_go_to_app)
    : memory_(Memory_Size, 0xFF), on_go_to_app_(std::move(on_go_to_app)), answers_(Remembered_Answers)
{
}

std::optional<std::vector<std::uint8_t>> Device_Model::Receive(std::span<const std::uint8_t> bytes, Port port)
{
    const std::optional<Datagram> request = Decode(bytes);
    // Undecodable datagrams and replies are dropped without any answer.
    if (!request || request->reply) return std::nullopt;

    // The reply copies every identifying field of the request; only its status and data are set
    // below.
    Datagram reply;
    reply.command = request->command;
    reply.reply = true;
    reply.session = request->session;
    reply.sequence = request->sequence;
    reply.address = request->address;
    reply.argument = request->argument;

    // Opening a session with a new identifier forgets the previous session's
    // answers; opening it again with the current one is an ordinary repeat.
    const bool opens = request->command == Command::Open_Session && request->session != session_;
    if (opens) {
        session_ = request->session;
        highest_sequence_ = 0;
        std::fill(answers_.begin(), answers_.end(), Answer{});
    }
    else if (request->session != session_) {
        reply.status = Status::No_Session;
        return Encode(reply);
    }

    // Sequence numbers that differ by a multiple of 512 share a slot: 5 and 517 both land in slot
    // 5.
    Answer& slot = answers_[request->sequence % Remembered_Answers];
    if (slot.used && slot.sequence == request->sequence) return slot.bytes;
    // Widened to 64 bits so the sum cannot wrap. With a highest sequence of 600, sequence 88 gives
    // 88 + 512 = 600 and is dropped, while sequence 89 is executed.
    if (std::uint64_t(request->sequence) + Remembered_Answers <= highest_sequence_) return std::nullopt;

    reply.status = Execute(*request, port, reply.data);
    highest_sequence_ = std::max(highest_sequence_, request->sequence);
    slot.used = true;
    slot.sequence = request->sequence;
    // The answer is encoded and stored before it is returned, so a later repeat gets these exact
    // bytes even after the state has changed.
    slot.bytes = Encode(reply);
    return slot.bytes;
}

bool Device_Model::In_Range(std::uint32_t start, std::uint64_t length) const
{
    // Zero length is out of range. The 64-bit sum keeps a start near the top of the 32-bit range
    // from wrapping below the memory size.
    return length > 0 && std::uint64_t(start) + length <= memory_.size();
}

Status Device_Model::Execute(const Datagram& r, Port port, std::vector<std::uint8_t>& out)
{
    switch (r.command) {
    case Command::Open_Session:
        // Reply data: the 4-byte memory size, then one byte for application mode, then one byte
        // for the lock.
        Put_U32(out, Memory_Size);
        out.push_back(in_application_ ? 1 : 0);
        out.push_back(locked_ ? 1 : 0);
        return Status::Ok;
    case Command::Go_To_Boot:
        in_application_ = false;
        // Both mode changes re-lock the memory, so an Unlock must follow any mode change before
        // memory can be changed.
        locked_ = true;
        return Status::Ok;
    case Command::Go_To_App:
        in_application_ = true;
        locked_ = true;
        if (on_go_to_app_) on_go_to_app_();
        return Status::Ok;
    default:
        break;
    }

    // Everything else touches the memory: only the boot loader's ports serve
    // it, and the application stops first so it never runs half-written code.
    if (port != Port::Boot) return Status::Wrong_Port;
    // Application mode ends even when the command below then fails.
    in_application_ = false;

    switch (r.command) {
    case Command::Unlock:
        if (r.address != Protection_Address || r.argument != Protection_Key) return Status::Wrong_Key;
        locked_ = false;
        return Status::Ok;
    case Command::Erase:
        // The argument is the length. The range is checked before the lock, so a bad range reports
        // Out_Of_Memory_Range even while locked.
        if (!In_Range(r.address, r.argument)) return Status::Out_Of_Memory_Range;
        if (locked_) return Status::Locked;
        std::fill_n(memory_.begin() + r.address, r.argument, std::uint8_t{0xFF});
        return Status::Ok;
    case Command::Write:
        // Empty data fails In_Range because its length is 0, and is reported as Bad_Arguments
        // rather than out of range.
        if (!In_Range(r.address, r.data.size())) return r.data.empty() ? Status::Bad_Arguments : Status::Out_Of_Memory_Range;
        if (locked_) return Status::Locked;
        std::copy(r.data.begin(), r.data.end(), memory_.begin() + r.address);
        return Status::Ok;
    case Command::Finish_Write: {
        // The data holds the expected CRC-32 as 4 bytes and the argument is the length. No lock
        // check applies here, and each success appends a new record with no byte read yet.
        if (r.data.size() != 4) return Status::Bad_Arguments;
        if (!In_Range(r.address, r.argument)) return Status::Out_Of_Memory_Range;
        const auto region = std::span(memory_).subspan(r.address, r.argument);
        if (Crc32(region) != Get_U32(r.data, 0)) return Status::Verify_Failed;
        writes_.push_back({r.address, r.argument, std::vector<bool>(r.argument, false)});
        return Status::Ok;
    }
    case Command::Read:
        // Reads need no unlock but are limited to Max_Data bytes per request.
        if (r.argument > Max_Data) return Status::Bad_Arguments;
        if (!In_Range(r.address, r.argument)) return Status::Out_Of_Memory_Range;
        out.assign(memory_.begin() + r.address, memory_.begin() + r.address + r.argument);
        Mark_Read(r.address, r.argument);
        return Status::Ok;
    case Command::Write_Css: {
        // The record the boot loader checks before it starts the application:
        // command, three zero bytes, then start, length and CRC-32 of the region.
        if (r.argument != Store_Command || r.data.size() != 12) return Status::Bad_Arguments;
        const std::uint32_t start = Get_U32(r.data, 0);
        const std::uint32_t length = Get_U32(r.data, 4);
        // The record takes 16 bytes at the address: a 4-byte head and the 12 data bytes.
        if (!In_Range(r.address, 16) || !In_Range(start, length)) return Status::Out_Of_Memory_Range;
        if (locked_) return Status::Locked;
        if (Crc32(std::span(memory_).subspan(start, length)) != Get_U32(r.data, 8)) return Status::Verify_Failed;
        const auto record = memory_.begin() + r.address;
        // Byte 0 takes the command and bytes 1 to 3 stay 0; the start, length and CRC follow from
        // offset 4.
        std::fill_n(record, 4, std::uint8_t{0});
        record[0] = static_cast<std::uint8_t>(r.argument);
        std::copy(r.data.begin(), r.data.end(), record + 4);
        return Status::Ok;
    }
    case Command::Write_Internal_Data:
        // Data must be non-empty and at most Max_Internal_Data bytes.
        if (r.argument != Store_Command || r.data.empty() || r.data.size() > Max_Internal_Data)
            return Status::Bad_Arguments;
        if (!In_Range(r.address, r.data.size())) return Status::Out_Of_Memory_Range;
        if (locked_) return Status::Locked;
        std::copy(r.data.begin(), r.data.end(), memory_.begin() + r.address);
        return Status::Ok;
    default:
        return Status::Unknown_Command;
    }
}

// Clips the read to each record and counts each byte only once. A record at 0x100 of length 0x80,
// read from 0xC0 for 0x100 bytes, gets its bytes 0x40 to 0x7F marked. With no overlap, `to` is not
// above `from` and nothing is marked.
void Device_Model::Mark_Read(std::uint32_t start, std::uint32_t length)
{
    for (Write_Record& w : writes_) {
        const std::uint32_t from = std::max(start, w.start);
        const std::uint32_t to = std::min(start + length, w.start + w.length);
        for (std::uint32_t a = from; a < to; ++a) {
            if (!w.read[a - w.start]) {
                w.read[a - w.start] = true;
                ++w.read_count;
            }
        }
    }
}

std::vector<Device_Model::Completed_Write> Device_Model::Writes() const
{
    std::vector<Completed_Write> list;
    // Verified once every byte of the region has been read at least once.
    for (const Write_Record& w : writes_) list.push_back({w.start, w.length, w.read_count == w.length});
    return list;
}

std::string Device_Model::Writes_Text() const
{
    std::string text;
    for (const Completed_Write& w : Writes()) {
        // An unverified write's line ends right after its length.
        text += Hex_Address(w.start) + " " + std::to_string(w.length) + (w.verified ? " verified\n" : "\n");
    }
    return text;
}

}  // namespace lantrov::device
