// Datagrams of the device protocol from the network, on both ends.
//
// The whole input as one datagram: Decode copes with any bytes, and what it
// accepts encodes back to the same bytes (the reserved byte aside, which is
// not kept).
//
// The input as a run of requests to one device, each "port (1 byte), length
// (2 bytes, big-endian), datagram", its CRC made right here so that the
// device's own handling is reached: the device model copes with any request
// in any order, and every answer it gives is an intact reply to that request.
// A sequence number answered before gets its first answer again, by design,
// so only a new number's answer must echo the command.
#include "fuzz_support.h"

#include "device/crc32.h"
#include "device/datagram.h"
#include "device/device_model.h"

#include <set>
#include <utility>
#include <vector>

using namespace lantrov;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    if (const auto decoded = device::Decode(input); decoded && input[21] == 0)
        fuzz::Require(device::Encode(*decoded) == std::vector<std::uint8_t>(input.begin(), input.end()),
                      "a decoded datagram encodes back to its bytes");

    device::Device_Model model;
    std::set<std::pair<std::uint32_t, std::uint32_t>> answered;  // session, sequence
    std::size_t at = 0;
    while (at + 3 <= size) {
        const auto port = (data[at] & 1) != 0 ? device::Device_Model::Port::Boot : device::Device_Model::Port::Application;
        const std::size_t length = std::min<std::size_t>(std::size_t(data[at + 1]) << 8 | data[at + 2], size - at - 3);
        std::vector<std::uint8_t> request(data + at + 3, data + at + 3 + length);
        at += 3 + length;
        if (request.size() >= device::Header_Size + device::Trailer_Size) {
            const std::size_t body = request.size() - device::Trailer_Size;
            const std::uint32_t crc = device::Crc32(std::span<const std::uint8_t>(request).first(body));
            for (int k = 0; k < 4; ++k) request[body + std::size_t(k)] = std::uint8_t(crc >> (24 - 8 * k));
        }
        const auto answer = model.Receive(request, port);
        fuzz::Require(model.Memory().size() == device::Device_Model::Memory_Size, "the memory keeps its size");
        if (!answer) continue;
        const auto reply = device::Decode(*answer);
        fuzz::Require(reply.has_value(), "an answer is an intact datagram");
        const auto asked = device::Decode(request);
        fuzz::Require(asked.has_value(), "only an intact request is answered");
        fuzz::Require(reply->reply && reply->session == asked->session && reply->sequence == asked->sequence,
                      "an answer carries its request's session and sequence");
        if (answered.insert({asked->session, asked->sequence}).second)
            fuzz::Require(reply->command == asked->command, "the first answer to a sequence echoes its command");
    }
    return 0;
}
