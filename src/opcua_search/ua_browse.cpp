#include "opcua_search/ua_browse.h"

#include "opcua_search/ua_status.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace lantrov::opcua_search {

namespace {

// Namespace 0 data types that end the climb up the HasSubtype tree.
constexpr std::uint32_t Last_Built_In = 25;  // DiagnosticInfo
constexpr std::uint32_t Enumeration = 29;
constexpr std::int32_t Int32_Code = 5;
constexpr std::int32_t No_Built_In = -1;

void Check_Deadline(std::chrono::steady_clock::time_point deadline)
{
    if (std::chrono::steady_clock::now() > deadline) throw TUa_Error(status::BadTimeout, "the browse took too long");
}

// The variable type code of a namespace-0 data type that ends the climb, or nothing to climb further.
std::optional<std::int32_t> Terminal_Code(const TNode_Id& type)
{
    if (type.ns != 0 || type.kind != TId_Kind::Numeric) return std::nullopt;
    if (type.numeric >= 1 && type.numeric <= Last_Built_In) return static_cast<std::int32_t>(type.numeric) - 1;
    if (type.numeric == Enumeration) return Int32_Code;
    return std::nullopt;
}

class Browser {
public:
    Browser(TBrowse_Services& services, const TOperation_Limits& limits,
            std::chrono::steady_clock::time_point deadline)
        : services_(services), limits_(limits), deadline_(deadline)
    {
    }

    std::vector<TFound_Variable> Run()
    {
        const TNode_Id objects = TNode_Id::Numeric(node::Objects_Folder);
        visited_.insert(objects);
        to_browse_.push_back(objects);
        while (!to_browse_.empty()) Browse_Batch();
        Read_Attributes();
        Resolve_Data_Types();
        return std::move(found_);
    }

private:
    // Browses the next nodes of the queue, then follows their continuation points.
    void Browse_Batch()
    {
        Check_Deadline(deadline_);
        std::vector<TBrowse_Description> batch;
        while (!to_browse_.empty() && batch.size() < limits_.max_nodes_per_browse) {
            batch.push_back({to_browse_.front()});
            to_browse_.pop_front();
        }
        const std::vector<TBrowse_Result> results = services_.Browse(batch);

        std::vector<std::string> points;
        std::vector<TNode_Id> owners;
        for (std::size_t i = 0; i < results.size(); ++i) {
            Take(results[i], batch[i].node_id, points, owners);
        }
        while (!points.empty()) {
            Check_Deadline(deadline_);
            const std::vector<TBrowse_Result> next = services_.Browse_Next(points, false);
            std::vector<std::string> more_points;
            std::vector<TNode_Id> more_owners;
            for (std::size_t i = 0; i < next.size(); ++i) Take(next[i], owners[i], more_points, more_owners);
            points = std::move(more_points);
            owners = std::move(more_owners);
        }
    }

    // Takes one node's references; a node the server could not finish is queued again.
    void Take(const TBrowse_Result& result, const TNode_Id& owner, std::vector<std::string>& points,
              std::vector<TNode_Id>& owners)
    {
        if (result.status == status::BadNoContinuationPoints ||
            result.status == status::BadContinuationPointInvalid) {
            if (retries_[owner]++ < Max_Retries) to_browse_.push_back(owner);
            return;
        }
        for (const TReference_Description& reference : result.references) {
            if (!reference.node_id.Is_Local()) continue;
            const TNode_Id& target = reference.node_id.node_id;
            if (!visited_.insert(target).second) continue;
            to_browse_.push_back(target);
            if (reference.node_class == node_class::Variable) {
                found_.push_back({target, reference.display_name.text, No_Built_In, 0});
            }
        }
        if (!result.continuation_point.empty()) {
            points.push_back(result.continuation_point);
            owners.push_back(owner);
        }
    }

    // DataType and AccessLevel of every variable, in batches.
    void Read_Attributes()
    {
        const std::size_t per_request = std::max<std::size_t>(2, limits_.max_nodes_per_read & ~1u);
        data_types_.resize(found_.size());
        std::vector<TRead_Value_Id> items;
        std::size_t first = 0;
        for (std::size_t v = 0; v <= found_.size(); ++v) {
            if (v == found_.size() || items.size() + 2 > per_request) {
                if (items.empty()) break;
                Check_Deadline(deadline_);
                const std::vector<TData_Value> values = services_.Read(items);
                for (std::size_t k = 0; k < values.size() / 2; ++k) {
                    Store(first + k, values[2 * k], values[2 * k + 1]);
                }
                items.clear();
                first = v;
            }
            if (v == found_.size()) break;
            items.push_back({found_[v].node_id, attribute::Data_Type});
            items.push_back({found_[v].node_id, attribute::Access_Level});
        }
    }

    void Store(std::size_t index, const TData_Value& data_type, const TData_Value& access_level)
    {
        if (Is_Good(data_type.Status()) && data_type.value) {
            if (const TNode_Id* type = data_type.value->Scalar<TNode_Id>()) data_types_[index] = *type;
        }
        if (Is_Good(access_level.Status()) && access_level.value) {
            if (const std::uint64_t* level = access_level.value->Scalar<std::uint64_t>()) {
                found_[index].access_level = static_cast<std::uint8_t>(*level);
            }
        }
    }

    // Climbs the HasSubtype tree of every data type not yet known, one level
    // per round, asking for many types in each request; each answer is kept.
    void Resolve_Data_Types()
    {
        std::unordered_map<TNode_Id, TNode_Id, TNode_Id_Hash> parent;  // subtype -> supertype
        std::unordered_map<TNode_Id, std::int32_t, TNode_Id_Hash> code;
        std::unordered_set<TNode_Id, TNode_Id_Hash> pending;
        for (const TNode_Id& type : data_types_) {
            if (!type.Is_Null() && !Terminal_Code(type)) pending.insert(type);
        }
        while (!pending.empty()) {
            std::vector<TBrowse_Description> batch;
            for (const TNode_Id& type : pending) {
                if (batch.size() == limits_.max_nodes_per_browse) break;
                TBrowse_Description description{type};
                description.direction = TBrowse_Direction::Inverse;
                description.reference_type_id = TNode_Id::Numeric(node::Has_Subtype);
                description.include_subtypes = false;
                batch.push_back(std::move(description));
            }
            Check_Deadline(deadline_);
            const std::vector<TBrowse_Result> results = services_.Browse(batch);
            for (std::size_t i = 0; i < results.size(); ++i) {
                const TNode_Id& type = batch[i].node_id;
                pending.erase(type);
                const auto& references = results[i].references;
                if (references.empty() || !references.front().node_id.Is_Local()) {
                    code[type] = No_Built_In;
                    continue;
                }
                const TNode_Id& super = references.front().node_id.node_id;
                parent[type] = super;
                if (!Terminal_Code(super) && !parent.count(super) && !code.count(super)) pending.insert(super);
            }
        }

        for (std::size_t v = 0; v < found_.size(); ++v) found_[v].data_type = Code_Of(data_types_[v], parent, code);
    }

    std::int32_t Code_Of(const TNode_Id& type, const std::unordered_map<TNode_Id, TNode_Id, TNode_Id_Hash>& parent,
                         std::unordered_map<TNode_Id, std::int32_t, TNode_Id_Hash>& code)
    {
        if (type.Is_Null()) return No_Built_In;
        if (const auto terminal = Terminal_Code(type)) return *terminal;
        if (const auto known = code.find(type); known != code.end()) return known->second;
        // Walk up; a cycle or a missing link ends without a built-in type.
        std::vector<TNode_Id> path;
        TNode_Id current = type;
        std::int32_t result = No_Built_In;
        for (std::size_t depth = 0; depth < 64; ++depth) {
            if (const auto terminal = Terminal_Code(current)) {
                result = *terminal;
                break;
            }
            if (const auto known = code.find(current); known != code.end()) {
                result = known->second;
                break;
            }
            path.push_back(current);
            const auto up = parent.find(current);
            if (up == parent.end()) break;
            current = up->second;
        }
        for (const TNode_Id& step : path) code[step] = result;
        return result;
    }

    static constexpr int Max_Retries = 3;

    TBrowse_Services& services_;
    TOperation_Limits limits_;
    std::chrono::steady_clock::time_point deadline_;
    std::deque<TNode_Id> to_browse_;
    std::unordered_set<TNode_Id, TNode_Id_Hash> visited_;
    std::unordered_map<TNode_Id, int, TNode_Id_Hash> retries_;
    std::vector<TFound_Variable> found_;
    std::vector<TNode_Id> data_types_;
};

std::uint32_t Limit_From(const TData_Value& value)
{
    if (!Is_Good(value.Status()) || !value.value) return Unknown_Limit_Batch;
    const std::uint64_t* limit = value.value->Scalar<std::uint64_t>();
    if (!limit) return Unknown_Limit_Batch;
    if (*limit == 0) return Unlimited_Batch;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(*limit, Unlimited_Batch));
}

}  // namespace

TOperation_Limits Read_Operation_Limits(TBrowse_Services& services)
{
    const std::vector<TData_Value> values = services.Read(
        {{TNode_Id::Numeric(node::Max_Nodes_Per_Browse), attribute::Value},
         {TNode_Id::Numeric(node::Max_Nodes_Per_Read), attribute::Value}});
    if (values.size() != 2) return {Unknown_Limit_Batch, Unknown_Limit_Batch};
    return {Limit_From(values[0]), Limit_From(values[1])};
}

std::vector<TFound_Variable> Browse_Variables(TBrowse_Services& services, const TOperation_Limits& limits,
                                              std::chrono::steady_clock::time_point deadline)
{
    TOperation_Limits usable = limits;
    if (usable.max_nodes_per_browse == 0) usable.max_nodes_per_browse = Unknown_Limit_Batch;
    if (usable.max_nodes_per_read == 0) usable.max_nodes_per_read = Unknown_Limit_Batch;
    return Browser(services, usable, deadline).Run();
}

}  // namespace lantrov::opcua_search
