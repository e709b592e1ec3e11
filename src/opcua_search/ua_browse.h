#pragma once

#include "opcua_search/ua_services.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace lantrov::opcua_search {

// One request of a browse: a Browse, a BrowseNext or a Read.
struct TBrowse_Request {
    enum class TKind { Browse, Browse_Next, Read };
    TKind kind = TKind::Browse;
    std::vector<TBrowse_Description> nodes;        // Browse
    std::vector<std::string> continuation_points;  // Browse_Next
    std::vector<TRead_Value_Id> items;             // Read
};

// The answer to one request sent with TBrowse_Services::Send.
struct TBrowse_Answer {
    std::uint64_t ticket = 0;
    std::uint32_t service_result = status::Good;  // a busy server's refusal; other failures throw
    std::vector<TBrowse_Result> results;           // Browse, Browse_Next
    std::vector<TData_Value> values;               // Read
};

// The three services a complete browse needs, batched: one call per request.
// Send and Receive let several requests be in flight at once; by default
// there is one at a time, run by the blocking calls when it is received.
class TBrowse_Services {
public:
    virtual ~TBrowse_Services() = default;
    virtual std::vector<TBrowse_Result> Browse(const std::vector<TBrowse_Description>& nodes) = 0;
    virtual std::vector<TBrowse_Result> Browse_Next(const std::vector<std::string>& continuation_points,
                                                    bool release) = 0;
    virtual std::vector<TData_Value> Read(const std::vector<TRead_Value_Id>& nodes) = 0;

    // How many requests may be in flight at once.
    virtual std::size_t Max_In_Flight() const { return 1; }
    // Sends a request; returns the ticket its answer will carry.
    virtual std::uint64_t Send(TBrowse_Request request);
    // Waits for the answer to one of the requests sent, in any order.
    virtual TBrowse_Answer Receive();

private:
    std::deque<std::pair<std::uint64_t, TBrowse_Request>> waiting_;
    std::uint64_t next_ticket_ = 1;
};

// One variable found.
struct TFound_Variable {
    TNode_Id node_id;
    std::string display_name;  // UTF-8
    std::int32_t data_type = -1;  // 0 Boolean .. 14 ByteString; outside that range: no such built-in type
    std::uint8_t access_level = 0;  // bit 0 readable, bit 1 writable
};

// How many nodes one request may carry, and how many continuation points
// the server holds for a session (0: it does not say).
struct TOperation_Limits {
    std::uint32_t max_nodes_per_browse = 0;
    std::uint32_t max_nodes_per_read = 0;
    std::uint32_t max_continuation_points = 0;
};

// Nodes per request when the server sets no limit, or does not say.
inline constexpr std::uint32_t Unlimited_Batch = 1000;
inline constexpr std::uint32_t Unknown_Limit_Batch = 100;

// Reads the server's MaxNodesPerBrowse, MaxNodesPerRead and
// MaxBrowseContinuationPoints in one request; for the two batch sizes, 0 (no
// limit) becomes Unlimited_Batch and an absent value Unknown_Limit_Batch.
TOperation_Limits Read_Operation_Limits(TBrowse_Services& services);

// What the caller of a browse may follow and stop while it runs.
struct TBrowse_Watch {
    std::function<void(std::size_t found)> found;  // variables found so far
    std::function<bool()> cancelled;               // true ends the browse with an error
};

// The fewest Browse, BrowseNext and Read requests a complete browse of a
// tree needs under the server's limits: every node browsed once in full
// batches, as far as the levels allow, each chain of continuation points
// followed with as many others as the server holds points for, and every
// variable read. The Browse count includes the climb through data types.
struct TLeast_Requests {
    std::uint64_t browse = 0;
    std::uint64_t browse_next = 0;
    std::uint64_t read = 0;
};

// Every node of class Variable reachable from the Objects folder by forward
// hierarchical references, each once, in the order found. Nodes of every
// class are browsed (a variable may have variable children) and a visited
// set ends reference loops. Continuation points are followed with
// BrowseNext, never holding more than the server keeps: a node the server
// had no continuation point for is browsed again with as many others as it
// has points left, down to one at a time, and one whose point was lost is
// browsed again from the start. A node that still cannot be finished fails
// the whole browse. The display name comes with the reference; the data
// type (resolved through its HasSubtype ancestors to a built-in type) and
// the access level are read in batches. Browse and Read requests carry as
// many operations as the limits allow, up to Max_In_Flight of them at once.
// Service failures throw; passing `deadline` or a cancel throws too.
// `least`, if given, receives the fewest requests the tree found allows.
std::vector<TFound_Variable> Browse_Variables(TBrowse_Services& services, const TOperation_Limits& limits,
                                              std::chrono::steady_clock::time_point deadline,
                                              const TBrowse_Watch& watch = {}, TLeast_Requests* least = nullptr);

}  // namespace lantrov::opcua_search
