/*
 * Turns a host name or address and a TCP port into socket addresses using getaddrinfo. Resolve
 * first tries the host as a numeric address, which needs no network query. Only when that fails
 * does it start a detached thread for the full look-up. It then waits on a condition variable,
 * waking at least every 50 ms to check the cancel callback and the deadline. The thread and the
 * caller share one heap record through shared_ptr, so the thread can still write its answer after
 * the caller has thrown and returned.
 */
#include "opcua_search/ua_resolve.h"

#include "opcua_search/ua_status.h"

#include <netdb.h>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace lantrov::opcua_search {

namespace {

// getaddrinfo's answer: the addresses, or its error code.
struct Lookup {
    int error = 0;
    std::vector<TSocket_Address> addresses;
};

// Asks getaddrinfo for stream sockets and copies each answer into a TSocket_Address. On error only
// the code is kept and the address list stays empty.
Lookup Look_Up(const std::string& host, const std::string& port, int flags)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | flags;
    addrinfo* found = nullptr;
    Lookup lookup;
    lookup.error = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
    // Only a successful call yields a list, so freeaddrinfo is reached only on that path.
    if (lookup.error != 0) return lookup;
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        // An address longer than sockaddr_storage is skipped, so the memcpy below cannot write
        // past the field.
        if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
        TSocket_Address address;
        address.family = a->ai_family;
        address.socket_type = a->ai_socktype;
        address.protocol = a->ai_protocol;
        std::memcpy(&address.address, a->ai_addr, a->ai_addrlen);
        address.length = a->ai_addrlen;
        lookup.addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    return lookup;
}

// What the helper thread and the caller share; whoever ends last frees it.
struct Shared_Lookup {
    std::mutex mutex;
    std::condition_variable done_signal;
    // done is set and read only under the mutex, so the wait loop cannot miss the notify.
    bool done = false;
    Lookup result;
};

// Turns a getaddrinfo failure into BadCommunicationError carrying gai_strerror's text. On success
// the addresses are returned even when the list is empty.
std::vector<TSocket_Address> Checked(const Lookup& lookup, const std::string& host)
{
    if (lookup.error != 0) {
        throw TUa_Error(status::BadCommunicationError, "Cannot find the server " + host + ": " + ::gai_strerror(lookup.error));
    }
    return lookup.addresses;
}

}  // namespace

std::vector<TSocket_Address> Resolve(const std::string& host, int port, std::chrono::steady_clock::time_point deadline,
                                     const std::function<bool()>& cancelled)
{
    const std::string service = std::to_string(port);
    Lookup numeric = Look_Up(host, service, AI_NUMERICHOST);
    if (numeric.error == 0) return numeric.addresses;

    // The lambda holds its own copy of the pointer, so after a timeout or cancel the record lives
    // on until the thread has written its result.
    auto shared = std::make_shared<Shared_Lookup>();
    try {
        // host and service are captured by value because the caller's strings may be gone before
        // the thread ends.
        std::thread([shared, host, service] {
            Lookup result = Look_Up(host, service, 0);
            std::lock_guard lock(shared->mutex);
            shared->result = std::move(result);
            shared->done = true;
            shared->done_signal.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // If std::thread cannot be created, the look-up blocks on this thread; the deadline and
        // cancel callback are not consulted on this path.
        return Checked(Look_Up(host, service, 0), host);  // no thread to spare: look up here
    }
    std::unique_lock lock(shared->mutex);
    // The loop absorbs spurious wake-ups and re-checks cancel and deadline after every wait.
    while (!shared->done) {
        if (cancelled && cancelled()) throw TUa_Error(status::BadRequestCancelledByClient, "The browse was cancelled");
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            throw TUa_Error(status::BadTimeout, "Cannot find the server " + host + ": the name look-up did not answer in time");
        }
        // A look at the cancel request every 50 ms.
        shared->done_signal.wait_until(lock, std::min(deadline, now + std::chrono::milliseconds(50)));
    }
    // The lock is still held, so the result is read after the thread's last write.
    return Checked(shared->result, host);
}

}  // namespace lantrov::opcua_search
