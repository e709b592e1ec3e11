// lantrov-device-sim: a stand-in for the Q7R41 device on UDP, for tests,
// benchmarks and demonstrations. Serves the update protocol of
// docs/device_protocol.md over an unreliable link it makes itself.

#include "common/error.h"
#include "device/device_address.h"
#include "device/device_model.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <random>
#include <string>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using lantrov::device::Device_Model;

constexpr const char* Help = R"(Usage: lantrov-device-sim --dump DIR [--address IPV4] [--loss PCT] [--duplicate PCT]
                          [--reorder PCT] [--die-after N] [--seed N]

A stand-in for the Q7R41 device: serves the device update protocol over UDP.

Listens on UDP ports 10000 (application), 2008 (boot) and 2007 (secondary
boot) of IPV4 (default 127.0.0.1) and prints one line containing "ready" on
standard output when it does.

The device holds a 1 MiB memory (addresses 0x00000 to 0xFFFFF), erased to
0xFF at start, with its protection locked. Writes while locked and writes
outside the memory are refused.

  --dump DIR       every time the device goes to its application, and again
                   on SIGTERM, write DIR/memory.bin (the whole 1 MiB image) and
                   DIR/writes.txt (one line per completed write: start address
                   in hex, length, and "verified" when it was read back)
  --address IPV4   the address to listen on (any 127.x.y.z works on Linux)
  --loss PCT       percentage of datagrams dropped, in each direction
  --duplicate PCT  percentage of datagrams sent twice, in each direction
  --reorder PCT    percentage of datagrams held back and sent after the next
                   one, in each direction
  --die-after N    stop answering after N received datagrams (the process stays)
  --seed N         seed of the random choices above, for a repeatable run
  --help           this text

On SIGTERM or SIGINT it writes the dump, prints how many datagrams it
received, and ends with status 0.
)";

struct Options {
    std::string dump;
    std::uint32_t address = 0x7F000001;
    double loss = 0, duplicate = 0, reorder = 0;
    std::optional<unsigned long long> die_after;
    std::optional<unsigned long long> seed;
};

[[noreturn]] void Usage_Error(const std::string& message)
{
    std::cerr << "lantrov-device-sim: " << message << "\n(see lantrov-device-sim --help)\n";
    std::exit(2);
}

double Percentage(const std::string& name, const char* text)
{
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(value >= 0 && value <= 100))
        Usage_Error(name + " takes a percentage from 0 to 100, not \"" + text + "\"");
    return value;
}

unsigned long long Count(const std::string& name, const char* text)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || text[0] == '-')
        Usage_Error(name + " takes a whole number, not \"" + text + "\"");
    return value;
}

Options Parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << Help;
            std::exit(0);
        }
        if (i + 1 >= argc) Usage_Error("unknown option or missing value: " + arg);
        const char* value = argv[++i];
        if (arg == "--dump") o.dump = value;
        else if (arg == "--address") {
            const auto address = lantrov::device::Device_Address(value);
            if (!address) Usage_Error(std::string("--address takes an IPv4 address, not \"") + value + "\"");
            o.address = *address;
        }
        else if (arg == "--loss") o.loss = Percentage(arg, value);
        else if (arg == "--duplicate") o.duplicate = Percentage(arg, value);
        else if (arg == "--reorder") o.reorder = Percentage(arg, value);
        else if (arg == "--die-after") o.die_after = Count(arg, value);
        else if (arg == "--seed") o.seed = Count(arg, value);
        else Usage_Error("unknown option " + arg);
    }
    if (o.dump.empty()) Usage_Error("--dump DIR is required");
    return o;
}

struct Datagram_Out {
    int socket;
    sockaddr_in to;
    std::vector<std::uint8_t> bytes;
};

struct Datagram_In {
    Device_Model::Port port;
    int socket;
    sockaddr_in from;
    std::vector<std::uint8_t> bytes;
};

// Drops, doubles and holds back datagrams as the options ask. A held datagram
// goes out right after the next one in the same direction.
class Impaired_Link {
public:
    Impaired_Link(const Options& o, Device_Model& device)
        : options_(o), device_(device), random_(o.seed ? *o.seed : std::random_device{}())
    {
    }

    void Received(Datagram_In in)
    {
        Impair(std::move(in), held_in_, [this](const Datagram_In& d) { Deliver(d); });
    }

private:
    bool Roll(double percentage)
    {
        return percentage > 0 && std::uniform_real_distribution<double>(0, 100)(random_) < percentage;
    }

    // Passes `datagram` on through `pass`, or drops, doubles or holds it;
    // `held` is the one held back in this direction.
    template <typename Datagram, typename Pass>
    void Impair(Datagram datagram, std::optional<Datagram>& held, const Pass& pass)
    {
        if (Roll(options_.loss)) return;
        const bool twice = Roll(options_.duplicate);
        if (!held && Roll(options_.reorder)) {
            held = std::move(datagram);
            return;
        }
        pass(datagram);
        if (twice) pass(datagram);
        if (held) {
            Datagram late = std::move(*held);
            held.reset();
            pass(late);
        }
    }

    void Deliver(const Datagram_In& in)
    {
        auto answer = device_.Receive(in.bytes, in.port);
        if (answer) Impair(Datagram_Out{in.socket, in.from, std::move(*answer)}, held_out_, Put);
    }

    static void Put(const Datagram_Out& out)
    {
        ::sendto(out.socket, out.bytes.data(), out.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&out.to),
                 sizeof out.to);
    }

    const Options& options_;
    Device_Model& device_;
    std::mt19937_64 random_;
    std::optional<Datagram_In> held_in_;
    std::optional<Datagram_Out> held_out_;
};

int Bind(std::uint32_t address, std::uint16_t port)
{
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0) throw lantrov::Error(std::string("cannot open a UDP socket: ") + std::strerror(errno));
    const int buffer = 1 << 20;
    ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(address);
    if (::bind(s, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0)
        throw lantrov::Error("cannot listen on " + lantrov::device::Address_Text(address) + " port " +
                             std::to_string(port) + ": " + std::strerror(errno));
    return s;
}

// Each file is written beside its place and renamed over it, so a reader
// never sees half a dump. Not flushed to disk: a simulator's memory need not
// outlive a crash, and a flush would stall every go-to-application answer.
void Replace_File(const std::string& path, std::string_view content)
{
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        if (!out.flush()) throw lantrov::Error("cannot write \"" + temporary + "\"");
    }
    std::filesystem::rename(temporary, path);
}

void Dump(const std::string& folder, const Device_Model& device)
{
    const auto& memory = device.Memory();
    Replace_File(folder + "/memory.bin", std::string_view(reinterpret_cast<const char*>(memory.data()), memory.size()));
    Replace_File(folder + "/writes.txt", device.Writes_Text());
}

int Run(const Options& o)
{
    std::filesystem::create_directories(o.dump);
    Device_Model* device_pointer = nullptr;
    Device_Model device([&] { Dump(o.dump, *device_pointer); });
    device_pointer = &device;

    struct Listener {
        std::uint16_t port;
        Device_Model::Port kind;
        int socket;
    };
    std::vector<Listener> listeners{{10000, Device_Model::Port::Application, -1},
                                    {2008, Device_Model::Port::Boot, -1},
                                    {2007, Device_Model::Port::Boot, -1}};
    for (Listener& l : listeners) l.socket = Bind(o.address, l.port);

    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    sigprocmask(SIG_BLOCK, &stop_signals, nullptr);
    const int stop = ::signalfd(-1, &stop_signals, SFD_CLOEXEC);

    std::vector<pollfd> waiting;
    for (const Listener& l : listeners) waiting.push_back({l.socket, POLLIN, 0});
    waiting.push_back({stop, POLLIN, 0});

    std::cout << "lantrov-device-sim ready on " << lantrov::device::Address_Text(o.address)
              << " ports 10000, 2008, 2007" << std::endl;

    Impaired_Link link(o, device);
    unsigned long long received = 0;
    std::vector<std::uint8_t> buffer(65536);
    for (;;) {
        if (::poll(waiting.data(), waiting.size(), -1) < 0 && errno != EINTR) throw lantrov::Error("poll failed");
        if (waiting.back().revents != 0) break;
        for (const Listener& l : listeners) {
            for (;;) {
                sockaddr_in from{};
                socklen_t from_size = sizeof from;
                const ssize_t size = ::recvfrom(l.socket, buffer.data(), buffer.size(), 0,
                                                reinterpret_cast<sockaddr*>(&from), &from_size);
                if (size < 0) break;
                ++received;
                if (o.die_after && received > *o.die_after) continue;
                link.Received({l.kind, l.socket, from, {buffer.begin(), buffer.begin() + size}});
            }
        }
    }
    Dump(o.dump, device);
    std::cout << "lantrov-device-sim: received " << received << " datagrams" << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const Options options = Parse(argc, argv);
    try {
        return Run(options);
    }
    catch (const std::exception& e) {
        std::cerr << "lantrov-device-sim: " << e.what() << "\n";
        return 1;
    }
}
