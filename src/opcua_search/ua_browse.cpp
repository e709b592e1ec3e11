#include "opcua_search/ua_browse.h"

#include "opcua_search/ua_status.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <queue>
#include <unordered_map>
#include <unordered_set>

namespace lantrov::opcua_search {

namespace {

// Namespace 0 data types that end the climb up the HasSubtype tree.
constexpr std::uint32_t Last_Built_In = 25;  // DiagnosticInfo
constexpr std::uint32_t Enumeration = 29;
constexpr std::int32_t Int32_Code = 5;
constexpr std::int32_t No_Built_In = -1;

// Of each reference only its node class and display name are used (its node id always comes).
constexpr std::uint32_t Needed_Fields = 0x04 | 0x10;

// The variable type code of a namespace-0 data type that ends the climb, or nothing to climb further.
std::optional<std::int32_t> Terminal_Code(const TNode_Id& type)
{
    if (type.ns != 0 || type.kind != TId_Kind::Numeric) return std::nullopt;
    if (type.numeric >= 1 && type.numeric <= Last_Built_In) return static_cast<std::int32_t>(type.numeric) - 1;
    if (type.numeric == Enumeration) return Int32_Code;
    return std::nullopt;
}

using TKind = TBrowse_Request::TKind;

class Browser {
public:
    Browser(TBrowse_Services& services, const TOperation_Limits& limits,
            std::chrono::steady_clock::time_point deadline, const TBrowse_Watch& watch)
        : services_(services), limits_(limits), deadline_(deadline), watch_(watch),
          max_in_flight_(std::max<std::size_t>(1, services.Max_In_Flight()))
    {
        if (limits.max_continuation_points != 0) point_limit_ = limits.max_continuation_points;
    }

    std::vector<TFound_Variable> Run()
    {
        const TNode_Id objects = TNode_Id::Numeric(node::Objects_Folder);
        Visit(objects, std::nullopt);
        fresh_.push_back(objects);
        for (;;) {
            while (in_flight_.size() < max_in_flight_ && Send_Next()) {
            }
            if (in_flight_.empty()) break;
            Check_Time();
            Take_Answer(services_.Receive());
            if (watch_.found) watch_.found(found_.size());
        }
        if (Fresh() > 0 || !waiting_for_point_.empty() || !chains_.empty() || read_next_ != found_.size()) {
            throw TUa_Error(status::BadInternalError, "The browse stopped with nodes left to browse");
        }
        Resolve_Data_Types();
        return std::move(found_);
    }

    // The fewest requests the tree found and the server's limits allow.
    TLeast_Requests Least() const
    {
        TLeast_Requests least;
        const std::size_t per_browse = limits_.max_nodes_per_browse;
        // Every node once, a node after the one that found it, at most a batch
        // per request: counted backwards in time, where a node may go once all
        // it found have gone, taking the deepest first needs the fewest requests.
        std::vector<std::size_t> depth(tree_.size(), 0);
        std::vector<std::size_t> parent(tree_.size(), tree_.size());
        for (std::size_t n = 0; n < tree_.size(); ++n) {  // a node is found after the one that found it
            for (std::size_t child : tree_[n].children) {
                depth[child] = depth[n] + 1;
                parent[child] = n;
            }
        }
        std::vector<std::size_t> unfinished_children(tree_.size());
        std::priority_queue<std::pair<std::size_t, std::size_t>> ready;  // (depth, node)
        for (std::size_t n = 0; n < tree_.size(); ++n) {
            unfinished_children[n] = tree_[n].children.size();
            if (unfinished_children[n] == 0) ready.emplace(depth[n], n);
        }
        while (!ready.empty()) {
            std::vector<std::size_t> batch;
            while (!ready.empty() && batch.size() < per_browse) {
                batch.push_back(ready.top().second);
                ready.pop();
            }
            for (std::size_t n : batch) {
                const std::size_t up = parent[n];
                if (up < tree_.size() && --unfinished_children[up] == 0) ready.emplace(depth[up], up);
            }
            ++least.browse;
        }
        least.browse += type_browses_;  // one per level of the type climb, already as few as can be
        // Each node's chain one step at a time; as many chains at once as the server holds.
        if (most_per_answer_ > 0) {
            std::uint64_t longest = 0;
            std::uint64_t steps = 0;
            for (const TTree_Node& node : tree_) {
                const std::uint64_t chain = (node.references + most_per_answer_ - 1) / most_per_answer_;
                if (chain > 1) {
                    longest = std::max(longest, chain - 1);
                    steps += chain - 1;
                }
            }
            const std::uint64_t at_once = std::min<std::uint64_t>(point_limit_.value_or(per_browse), per_browse);
            least.browse_next = std::max(longest, (steps + at_once - 1) / at_once);
        }
        least.read = (read_next_ + Variables_Per_Read() - 1) / Variables_Per_Read();  // every variable found was read
        return least;
    }

private:
    // A continuation point the server holds for us, not yet followed.
    struct TChain {
        TNode_Id owner;
        std::string point;
    };

    // A request in flight and what its answer belongs to.
    struct TSent {
        TBrowse_Request request;
        std::vector<TNode_Id> owners;   // Browse, Browse_Next: the node of each operation
        std::size_t first_variable = 0;  // Read: found_ index of its first variable
        std::size_t points_reserved = 0;  // continuation points counted as held while in flight
        bool only_request = false;  // nothing else was in flight when sent
        bool alone = false;         // nor was any continuation point held but its own
    };

    void Check_Time() const
    {
        if (watch_.cancelled && watch_.cancelled()) throw TUa_Error(status::BadRequestCancelledByClient, "The browse was cancelled");
        if (std::chrono::steady_clock::now() > deadline_) throw TUa_Error(status::BadTimeout, "the browse took too long");
    }

    std::size_t Points_Held() const { return chains_.size() + points_in_flight_; }
    std::size_t Fresh() const { return fresh_.size() + fresh_variables_.size(); }

    bool In_Flight(TKind kind) const
    {
        return std::any_of(in_flight_.begin(), in_flight_.end(), [&](const auto& sent) { return sent.second.request.kind == kind; });
    }

    // Nothing the server holds for us and no browse that might leave it holding something.
    bool Quiet() const { return Points_Held() == 0 && !In_Flight(TKind::Browse) && !In_Flight(TKind::Browse_Next); }

    // Sends the most useful request there is; false when none is due. Batches
    // go out full, or part-full only when nothing in flight can add to them.
    bool Send_Next()
    {
        if (!busy_again_.empty()) {
            TSent sent = std::move(busy_again_.front());
            busy_again_.pop_front();
            Send(std::move(sent));
            return true;
        }
        // One BrowseNext at a time gathers every chain that waits for it.
        if (!chains_.empty() && !In_Flight(TKind::Browse_Next)) {
            Send_Browse_Next();
            return true;
        }
        // A server that holds all the continuation points it keeps for us
        // refuses every operation of a Browse, and once a Browse takes its
        // last free point it refuses all operations after that one: a Browse
        // goes out only with a point free, nodes waiting for a point take no
        // more than there are, and those likeliest to take one go last.
        const std::size_t per_browse = limits_.max_nodes_per_browse;
        const std::size_t free = point_limit_ ? (*point_limit_ > Points_Held() ? *point_limit_ - Points_Held() : 0) : per_browse;
        const bool may_browse = (!strict_ || Quiet()) && free > 0;
        const std::size_t waiting = may_browse ? std::min({free, waiting_for_point_.size(), per_browse}) : 0;
        const std::size_t fresh = may_browse ? std::min(Fresh(), per_browse - waiting) : 0;
        // One Browse at a time: each takes the oldest nodes known, so the nodes
        // of the next level ride with those of this one and no level is left
        // to go out on its own at the end.
        const bool more_coming = !chains_.empty() || In_Flight(TKind::Browse) || In_Flight(TKind::Browse_Next);
        const bool batch_due = waiting + fresh == per_browse || !more_coming;
        if (waiting + fresh > 0 && batch_due && !In_Flight(TKind::Browse)) {
            Send_Browse(waiting, fresh);
            return true;
        }
        const std::size_t unread = found_.size() - read_next_;
        const bool browse_done = Fresh() == 0 && waiting_for_point_.empty() && !more_coming;
        if (unread > 0 && (unread >= Variables_Per_Read() || browse_done)) {
            Send_Read(std::min(unread, Variables_Per_Read()));
            return true;
        }
        return false;
    }

    std::size_t Variables_Per_Read() const { return std::max<std::size_t>(1, limits_.max_nodes_per_read / 2); }

    void Send(TSent sent)
    {
        sent.only_request = in_flight_.empty();
        sent.alone = sent.only_request && Points_Held() == sent.points_reserved;
        const std::uint64_t ticket = services_.Send(sent.request);
        in_flight_.emplace(ticket, std::move(sent));
    }

    // Browses the next `fresh` nodes found, objects before variables, and the
    // first `waiting` nodes waiting for a continuation point, each counted as
    // a point held. In the request variables, which seldom need a point, come
    // first and the nodes waiting for one last.
    void Send_Browse(std::size_t waiting, std::size_t fresh)
    {
        TSent sent;
        sent.request.kind = TKind::Browse;
        const auto take = [&](std::deque<TNode_Id>& queue, std::size_t count) {
            for (std::size_t i = 0; i < count; ++i) {
                TBrowse_Description description{queue.front()};
                description.result_mask = Needed_Fields;
                sent.request.nodes.push_back(std::move(description));
                sent.owners.push_back(queue.front());
                queue.pop_front();
            }
        };
        const std::size_t objects = std::min(fresh, fresh_.size());
        take(fresh_variables_, fresh - objects);
        take(fresh_, objects);
        take(waiting_for_point_, waiting);
        sent.points_reserved = waiting;
        points_in_flight_ += waiting;
        Send(std::move(sent));
    }

    void Send_Browse_Next()
    {
        TSent sent;
        sent.request.kind = TKind::Browse_Next;
        while (!chains_.empty() && sent.owners.size() < limits_.max_nodes_per_browse) {
            sent.request.continuation_points.push_back(std::move(chains_.front().point));
            sent.owners.push_back(chains_.front().owner);
            chains_.pop_front();
        }
        sent.points_reserved = sent.owners.size();
        points_in_flight_ += sent.points_reserved;
        Send(std::move(sent));
    }

    // DataType and AccessLevel of the next `count` variables found.
    void Send_Read(std::size_t count)
    {
        TSent sent;
        sent.request.kind = TKind::Read;
        sent.first_variable = read_next_;
        for (std::size_t v = read_next_; v < read_next_ + count; ++v) {
            sent.request.items.push_back({found_[v].node_id, attribute::Data_Type});
            sent.request.items.push_back({found_[v].node_id, attribute::Access_Level});
        }
        read_next_ += count;
        data_types_.resize(read_next_);
        Send(std::move(sent));
    }

    void Take_Answer(TBrowse_Answer answer)
    {
        const auto entry = in_flight_.find(answer.ticket);
        if (entry == in_flight_.end()) throw TUa_Error(status::BadUnknownResponse, "An answer came to no request sent");
        TSent sent = std::move(entry->second);
        in_flight_.erase(entry);

        if (answer.service_result != status::Good) {
            // A server that takes fewer requests at once gets them one at a time;
            // one that refuses even that fails the browse.
            if (sent.only_request) {
                throw TUa_Error(answer.service_result, "The server refused a request: " + Status_Text(answer.service_result));
            }
            max_in_flight_ = 1;
            busy_again_.push_back(std::move(sent));
            return;
        }
        points_in_flight_ -= sent.points_reserved;
        switch (sent.request.kind) {
        case TKind::Browse: Take_Browse(sent, answer.results); break;
        case TKind::Browse_Next: Take_Browse_Next(sent, answer.results); break;
        case TKind::Read:
            for (std::size_t k = 0; k < answer.values.size() / 2; ++k) {
                Store(sent.first_variable + k, answer.values[2 * k], answer.values[2 * k + 1]);
            }
            break;
        }
    }

    void Take_Browse(const TSent& sent, const std::vector<TBrowse_Result>& results)
    {
        const std::size_t held_before = Points_Held();
        std::size_t given = 0;
        std::vector<TNode_Id> refused;
        for (std::size_t i = 0; i < results.size(); ++i) {
            if (results[i].status == status::BadNoContinuationPoints) {
                refused.push_back(sent.owners[i]);
                continue;
            }
            if (!results[i].continuation_point.empty()) ++given;
            Take(results[i], sent.owners[i]);
        }
        if (refused.empty()) return;
        // The server holds no more than it gave now and what it held for us already.
        const std::size_t limit = std::max<std::size_t>(1, given + held_before);
        point_limit_ = std::min(point_limit_.value_or(limit), limit);
        if (given == 0 && sent.alone && sent.points_reserved > 0) {
            throw TUa_Error(status::BadNoContinuationPoints, "The server has no continuation point to finish browsing node " +
                                                                 Format_Node_Id(refused.back()));
        }
        waiting_for_point_.insert(waiting_for_point_.end(), refused.begin(), refused.end());
    }

    void Take_Browse_Next(const TSent& sent, const std::vector<TBrowse_Result>& results)
    {
        for (std::size_t i = 0; i < results.size(); ++i) {
            const TNode_Id& owner = sent.owners[i];
            if (results[i].status == status::BadContinuationPointInvalid ||
                results[i].status == status::BadNoContinuationPoints) {
                // The server let the point go: it frees points for new requests,
                // so from now on chains are finished before anything else is browsed.
                strict_ = true;
                if (++restarts_[owner] > Max_Restarts) {
                    throw TUa_Error(results[i].status, "The server keeps losing the continuation point of node " +
                                                           Format_Node_Id(owner));
                }
                waiting_for_point_.push_back(owner);
                tree_[tree_index_.at(owner)].references = 0;  // all of them come again
                continue;
            }
            Take(results[i], owner);
        }
    }

    // Marks `node` found, by `parent` unless it is the first; false if it was found before.
    bool Visit(const TNode_Id& node, const std::optional<TNode_Id>& parent)
    {
        if (!tree_index_.emplace(node, tree_.size()).second) return false;
        if (parent) tree_[tree_index_.at(*parent)].children.push_back(tree_.size());
        tree_.emplace_back();
        return true;
    }

    // Takes one node's references, and its continuation point if there is more.
    void Take(const TBrowse_Result& result, const TNode_Id& owner)
    {
        tree_[tree_index_.at(owner)].references += result.references.size();
        if (!result.continuation_point.empty()) {
            most_per_answer_ = std::max(most_per_answer_, result.references.size());
        }
        for (const TReference_Description& reference : result.references) {
            if (!reference.node_id.Is_Local()) continue;
            const TNode_Id& target = reference.node_id.node_id;
            if (!Visit(target, owner)) continue;
            (reference.node_class == node_class::Variable ? fresh_variables_ : fresh_).push_back(target);
            if (reference.node_class == node_class::Variable) {
                found_.push_back({target, reference.display_name.text, No_Built_In, 0});
            }
        }
        if (!result.continuation_point.empty()) chains_.push_back({owner, result.continuation_point});
    }

    void Store(std::size_t index, const TData_Value& data_type, const TData_Value& access_level)
    {
        if (Is_Good(data_type.Status()) && data_type.value) {
            if (const TNode_Id* type = data_type.value->Scalar<TNode_Id>()) data_types_[index] = *type;
        }
        if (Is_Good(access_level.Status()) && access_level.value) {
            if (const std::uint64_t* level = access_level.value->Scalar<std::uint64_t>()) {
                // The record keeps reading and writing only; history and the rest are dropped.
                found_[index].access_level = static_cast<std::uint8_t>(*level & 3);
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
            Check_Time();
            const std::vector<TBrowse_Result> results = services_.Browse(batch);
            ++type_browses_;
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

    // Times a node is browsed again from the start after losing its continuation point.
    static constexpr int Max_Restarts = 3;

    TBrowse_Services& services_;
    TOperation_Limits limits_;
    std::chrono::steady_clock::time_point deadline_;
    const TBrowse_Watch& watch_;
    std::size_t max_in_flight_;
    std::optional<std::size_t> point_limit_;  // continuation points the server holds for us, once known
    bool strict_ = false;                      // the server lets points go when new requests need them
    // Found, not yet browsed: variables go last, as they seldom lead further,
    // so that the levels below objects go out with the batches of this one.
    std::deque<TNode_Id> fresh_;
    std::deque<TNode_Id> fresh_variables_;
    std::deque<TNode_Id> waiting_for_point_;   // to browse again when a continuation point is free
    std::deque<TChain> chains_;
    std::size_t points_in_flight_ = 0;
    std::unordered_map<std::uint64_t, TSent> in_flight_;
    std::deque<TSent> busy_again_;             // refused by a busy server, to send again
    // The tree as found: each node once, with the nodes it was the first to
    // reference and the number of references it gave.
    struct TTree_Node {
        std::vector<std::size_t> children;
        std::size_t references = 0;
    };
    std::unordered_map<TNode_Id, std::size_t, TNode_Id_Hash> tree_index_;
    std::vector<TTree_Node> tree_;
    std::size_t most_per_answer_ = 0;  // references in an answer that left a continuation point
    std::uint64_t type_browses_ = 0;
    std::unordered_map<TNode_Id, int, TNode_Id_Hash> restarts_;
    std::vector<TFound_Variable> found_;
    std::size_t read_next_ = 0;                // found_ index of the first variable not yet read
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

std::uint64_t TBrowse_Services::Send(TBrowse_Request request)
{
    waiting_.emplace_back(next_ticket_, std::move(request));
    return next_ticket_++;
}

TBrowse_Answer TBrowse_Services::Receive()
{
    if (waiting_.empty()) throw TUa_Error(status::BadInternalError, "No request waits for an answer");
    auto [ticket, request] = std::move(waiting_.front());
    waiting_.pop_front();
    TBrowse_Answer answer;
    answer.ticket = ticket;
    try {
        switch (request.kind) {
        case TKind::Browse: answer.results = Browse(request.nodes); break;
        case TKind::Browse_Next: answer.results = Browse_Next(request.continuation_points, false); break;
        case TKind::Read: answer.values = Read(request.items); break;
        }
    } catch (const TUa_Error& error) {
        if (!Is_Busy(error.Status())) throw;
        answer.service_result = error.Status();
    }
    return answer;
}

TOperation_Limits Read_Operation_Limits(TBrowse_Services& services)
{
    const std::vector<TData_Value> values = services.Read(
        {{TNode_Id::Numeric(node::Max_Nodes_Per_Browse), attribute::Value},
         {TNode_Id::Numeric(node::Max_Nodes_Per_Read), attribute::Value},
         {TNode_Id::Numeric(node::Max_Browse_Continuation_Points), attribute::Value}});
    if (values.size() != 3) return {Unknown_Limit_Batch, Unknown_Limit_Batch, 0};
    TOperation_Limits limits{Limit_From(values[0]), Limit_From(values[1]), 0};
    if (Is_Good(values[2].Status()) && values[2].value) {
        if (const std::uint64_t* points = values[2].value->Scalar<std::uint64_t>()) {
            limits.max_continuation_points = static_cast<std::uint32_t>(std::min<std::uint64_t>(*points, UINT32_MAX));
        }
    }
    return limits;
}

std::vector<TFound_Variable> Browse_Variables(TBrowse_Services& services, const TOperation_Limits& limits,
                                              std::chrono::steady_clock::time_point deadline, const TBrowse_Watch& watch,
                                              TLeast_Requests* least)
{
    TOperation_Limits usable = limits;
    if (usable.max_nodes_per_browse == 0) usable.max_nodes_per_browse = Unknown_Limit_Batch;
    if (usable.max_nodes_per_read == 0) usable.max_nodes_per_read = Unknown_Limit_Batch;
    Browser browser(services, usable, deadline, watch);
    std::vector<TFound_Variable> found = browser.Run();
    if (least) *least = browser.Least();
    return found;
}

}  // namespace lantrov::opcua_search
