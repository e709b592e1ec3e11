#pragma once

#include "device/datagram.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lantrov::device {

// What the device does with the update protocol, without sockets: its memory,
// protection and mode, and the answers it remembers so that a repeated
// request is answered again without being carried out twice. The simulator
// puts sockets around it.
class Device_Model {
public:
    static constexpr std::uint32_t Memory_Size = 0x100000;
    static constexpr std::uint32_t Protection_Address = 0x07800;
    static constexpr std::uint32_t Protection_Key = 0x293;
    // The one command code the CSS and internal-data writes know: store.
    static constexpr std::uint32_t Store_Command = 0x02;
    static constexpr std::size_t Max_Internal_Data = 64;
    // Answers kept per session, by sequence number. A client keeps fewer
    // requests than this unanswered, so a retransmission always finds its
    // answer; anything older is a stale duplicate and is dropped.
    static constexpr std::uint32_t Remembered_Answers = 512;

    enum class Port { Application, Boot };

    struct Completed_Write {
        std::uint32_t start = 0;
        std::uint32_t length = 0;
        bool verified = false;  // every byte was read back after the write
    };

    // `on_go_to_app` runs each time the device goes to its application,
    // before the answer is sent.
    explicit Device_Model(std::function<void()> on_go_to_app = {});

    // The answer to one received datagram, or nothing when the datagram is
    // dropped: corrupt, not a request, or a stale duplicate.
    std::optional<std::vector<std::uint8_t>> Receive(std::span<const std::uint8_t> bytes, Port port);

    const std::vector<std::uint8_t>& Memory() const { return memory_; }
    std::vector<Completed_Write> Writes() const;
    // writes.txt: one line per completed write, "0x08000 491520 verified".
    std::string Writes_Text() const;
    bool Locked() const { return locked_; }
    bool In_Application() const { return in_application_; }

private:
    struct Write_Record {
        std::uint32_t start;
        std::uint32_t length;
        std::vector<bool> read;  // per byte: read back since the write
        std::uint32_t read_count = 0;
    };
    struct Answer {
        bool used = false;
        std::uint32_t sequence = 0;
        std::vector<std::uint8_t> bytes;
    };

    Status Execute(const Datagram& request, Port port, std::vector<std::uint8_t>& reply_data);
    bool In_Range(std::uint32_t start, std::uint64_t length) const;
    void Mark_Read(std::uint32_t start, std::uint32_t length);

    std::vector<std::uint8_t> memory_;
    bool locked_ = true;
    bool in_application_ = true;
    std::vector<Write_Record> writes_;
    std::function<void()> on_go_to_app_;

    std::optional<std::uint32_t> session_;
    std::uint32_t highest_sequence_ = 0;
    std::vector<Answer> answers_;
};

}  // namespace lantrov::device
