#pragma once

#include "opcua_search/ua_services.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace lantrov::opcua_search {

// The three services a complete browse needs, batched: one call per request.
class TBrowse_Services {
public:
    virtual ~TBrowse_Services() = default;
    virtual std::vector<TBrowse_Result> Browse(const std::vector<TBrowse_Description>& nodes) = 0;
    virtual std::vector<TBrowse_Result> Browse_Next(const std::vector<std::string>& continuation_points,
                                                    bool release) = 0;
    virtual std::vector<TData_Value> Read(const std::vector<TRead_Value_Id>& nodes) = 0;
};

// One variable found.
struct TFound_Variable {
    TNode_Id node_id;
    std::string display_name;  // UTF-8
    std::int32_t data_type = -1;  // 0 Boolean .. 14 ByteString; outside that range: no such built-in type
    std::uint8_t access_level = 0;  // bit 0 readable, bit 1 writable
};

// How many nodes one request may carry.
struct TOperation_Limits {
    std::uint32_t max_nodes_per_browse = 0;
    std::uint32_t max_nodes_per_read = 0;
};

// Nodes per request when the server sets no limit, or does not say.
inline constexpr std::uint32_t Unlimited_Batch = 1000;
inline constexpr std::uint32_t Unknown_Limit_Batch = 100;

// Reads the server's MaxNodesPerBrowse and MaxNodesPerRead; 0 (no limit)
// becomes Unlimited_Batch and an absent value Unknown_Limit_Batch.
TOperation_Limits Read_Operation_Limits(TBrowse_Services& services);

// Every node of class Variable reachable from the Objects folder by forward
// hierarchical references, each once, in the order found. Nodes of every
// class are browsed (a variable may have variable children) and a visited
// set ends reference loops. Continuation points are followed with
// BrowseNext; a node whose continuation point the server could not give or
// has lost is browsed again. The display name comes with the reference; the
// data type (resolved through its HasSubtype ancestors to a built-in type)
// and the access level are read in batches. Service failures throw; passing
// `deadline` throws too.
std::vector<TFound_Variable> Browse_Variables(TBrowse_Services& services, const TOperation_Limits& limits,
                                              std::chrono::steady_clock::time_point deadline);

}  // namespace lantrov::opcua_search
