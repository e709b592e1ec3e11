#include "opcua_search/ua_browse.h"

#include "opcua_search/ua_status.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace lantrov::opcua_search {
namespace {

// A small address space held in memory, answering as a server with tight
// limits would: few references per answer, few continuation points held per
// session; once they are all held, every further operation of a Browse
// answers BadNoContinuationPoints, whether it needs a point or not.
class Address_Space : public TBrowse_Services {
public:
    struct Node {
        std::uint32_t node_class = node_class::Object;
        std::string name;
        TNode_Id data_type;
        std::uint8_t access_level = 0;
        std::vector<TNode_Id> children;
    };

    std::map<TNode_Id, Node> nodes;
    std::map<TNode_Id, TNode_Id> supertype;
    std::size_t references_per_answer = 3;
    std::size_t continuation_points = 2;
    bool lose_next_continuation_point = false;
    int requests = 0;
    int browse_requests = 0;  // forward Browse, the data type climb aside
    int read_requests = 0;
    std::size_t largest_request = 0;
    std::size_t points_held = 0;

    TNode_Id Add(TNode_Id parent, TNode_Id id, std::uint32_t node_class, std::string name,
                 TNode_Id data_type = {}, std::uint8_t access = 0)
    {
        nodes[id] = {node_class, std::move(name), std::move(data_type), access, {}};
        nodes[parent].children.push_back(id);
        return id;
    }

    std::vector<TBrowse_Result> Browse(const std::vector<TBrowse_Description>& batch) override
    {
        Count(batch.size());
        if (!batch.empty() && batch.front().direction == TBrowse_Direction::Forward) ++browse_requests;
        std::vector<TBrowse_Result> results;
        for (const TBrowse_Description& description : batch) {
            if (description.direction == TBrowse_Direction::Inverse) {
                TBrowse_Result result;
                if (const auto up = supertype.find(description.node_id); up != supertype.end()) {
                    result.references.push_back(Reference_To(up->second));
                }
                results.push_back(std::move(result));
                continue;
            }
            if (points_held >= continuation_points) {
                results.push_back({status::BadNoContinuationPoints, "", {}});
                continue;
            }
            results.push_back(Answer(description.node_id, 0));
        }
        return results;
    }

    std::vector<TBrowse_Result> Browse_Next(const std::vector<std::string>& points, bool) override
    {
        Count(points.size());
        std::vector<TBrowse_Result> results;
        for (const std::string& point : points) {
            --points_held;  // used up, or lost
            if (lose_next_continuation_point) {
                lose_next_continuation_point = false;
                results.push_back({status::BadContinuationPointInvalid, "", {}});
                continue;
            }
            const auto separator = point.find('|');
            const TNode_Id owner = TNode_Id::Numeric(static_cast<std::uint32_t>(std::stoul(point.substr(0, separator))),
                                                     static_cast<std::uint16_t>(1));
            results.push_back(Answer(owner, std::stoul(point.substr(separator + 1))));
        }
        return results;
    }

    std::vector<TData_Value> Read(const std::vector<TRead_Value_Id>& items) override
    {
        Count(items.size());
        ++read_requests;
        std::vector<TData_Value> values;
        for (const TRead_Value_Id& item : items) {
            const Node& node = nodes.at(item.node_id);
            TData_Value value;
            if (item.attribute_id == attribute::Data_Type) {
                value.value = TVariant::Scalar_Of(TBuilt_In::NodeId, TBox<TNode_Id>(node.data_type));
            } else {
                value.value = TVariant::Scalar_Of(TBuilt_In::Byte, std::uint64_t{node.access_level});
            }
            values.push_back(std::move(value));
        }
        return values;
    }

private:
    void Count(std::size_t size)
    {
        ++requests;
        largest_request = std::max(largest_request, size);
    }

    TReference_Description Reference_To(const TNode_Id& target)
    {
        TReference_Description reference;
        reference.node_id.node_id = target;
        const auto node = nodes.find(target);
        if (node != nodes.end()) {
            reference.node_class = node->second.node_class;
            reference.display_name.text = node->second.name;
        }
        return reference;
    }

    // The references of `owner` from `start` on, at most references_per_answer of them.
    TBrowse_Result Answer(const TNode_Id& owner, std::size_t start)
    {
        TBrowse_Result result;
        const std::vector<TNode_Id>& children = nodes[owner].children;
        const std::size_t end = std::min(children.size(), start + references_per_answer);
        if (end < children.size()) {
            ++points_held;
            result.continuation_point = std::to_string(owner.numeric) + "|" + std::to_string(end);
        }
        for (std::size_t i = start; i < end; ++i) result.references.push_back(Reference_To(children[i]));
        return result;
    }
};

// The same address space behind a channel that holds four requests at once
// and answers the newest first. With `busy_above` set, a request sent while
// more than that many are in flight is refused as a busy server would.
class Pipelined_Space : public Address_Space {
public:
    std::size_t busy_above = 0;  // 0: never busy
    bool refused = false;
    std::size_t most_in_flight = 0;
    std::size_t most_in_flight_after_refusal = 0;

    std::size_t Max_In_Flight() const override { return 4; }

    std::uint64_t Send(TBrowse_Request request) override
    {
        const bool busy = busy_above != 0 && in_flight_.size() + 1 > busy_above;
        in_flight_.push_back({next_ticket_, std::move(request), busy});
        most_in_flight = std::max(most_in_flight, in_flight_.size());
        if (refused) most_in_flight_after_refusal = std::max(most_in_flight_after_refusal, in_flight_.size());
        return next_ticket_++;
    }

    TBrowse_Answer Receive() override
    {
        Sent sent = std::move(in_flight_.back());
        in_flight_.pop_back();
        TBrowse_Answer answer;
        answer.ticket = sent.ticket;
        if (sent.busy) {
            refused = true;
            answer.service_result = status::BadTooManyOperations;
            return answer;
        }
        switch (sent.request.kind) {
        case TBrowse_Request::TKind::Browse: answer.results = Browse(sent.request.nodes); break;
        case TBrowse_Request::TKind::Browse_Next: answer.results = Browse_Next(sent.request.continuation_points, false); break;
        case TBrowse_Request::TKind::Read: answer.values = Read(sent.request.items); break;
        }
        return answer;
    }

private:
    struct Sent {
        std::uint64_t ticket;
        TBrowse_Request request;
        bool busy;
    };
    std::vector<Sent> in_flight_;
    std::uint64_t next_ticket_ = 1;
};

TNode_Id Id(std::uint32_t n)
{
    return TNode_Id::Numeric(n, 1);
}

std::map<std::string, TFound_Variable> By_Name(const std::vector<TFound_Variable>& found)
{
    std::map<std::string, TFound_Variable> by_name;
    for (const TFound_Variable& v : found) EXPECT_TRUE(by_name.emplace(v.display_name, v).second) << v.display_name;
    return by_name;
}

// A plant of 26 variables: a folder of 20 with a loop back up, variables
// with variable children, a method's arguments, derived data types and a
// historized read-only variable.
void Build_Plant(Address_Space& space)
{
    const TNode_Id objects = TNode_Id::Numeric(node::Objects_Folder);
    space.nodes[objects] = {node_class::Object, "Objects", {}, 0, {}};
    const TNode_Id folder = space.Add(objects, Id(1), node_class::Object, "Plant");
    const TNode_Id inner = space.Add(folder, Id(2), node_class::Object, "Line");
    space.nodes[inner].children.push_back(folder);  // a loop back up
    for (std::uint32_t n = 0; n < 20; ++n) {
        space.Add(inner, Id(100 + n), node_class::Variable, "Tag" + std::to_string(n), TNode_Id::Numeric(4), 3);
    }
    const TNode_Id parent_variable =
        space.Add(folder, Id(3), node_class::Variable, "Level", TNode_Id::Numeric(11), 1);
    space.Add(parent_variable, Id(4), node_class::Variable, "EURange", TNode_Id::Numeric(22), 1);
    space.Add(folder, Id(5), node_class::Method, "Reset");
    space.Add(Id(5), Id(6), node_class::Variable, "InputArguments", TNode_Id::Numeric(296), 1);
    // Duration is a Double; a custom enumeration climbs to Enumeration; Argument is a Structure.
    space.Add(folder, Id(7), node_class::Variable, "Period", TNode_Id::Numeric(290), 2);
    space.Add(folder, Id(8), node_class::Variable, "Mode", TNode_Id::Numeric(3000, 1), 3);
    space.Add(folder, Id(9), node_class::Variable, "History", TNode_Id::Numeric(11), 5);  // CurrentRead | HistoryRead
    space.supertype[TNode_Id::Numeric(290)] = TNode_Id::Numeric(11);
    space.supertype[TNode_Id::Numeric(3000, 1)] = TNode_Id::Numeric(29);
    space.supertype[TNode_Id::Numeric(296)] = TNode_Id::Numeric(22);
}

TEST(Browse_Variables, FindsEveryVariableOnceThroughLoopsAndContinuationPoints)
{
    const struct {
        const char* name;
        std::size_t references_per_answer;
        std::size_t continuation_points;
        bool lose_a_point;
    } cases[] = {
        {"3 references, 2 points, one lost", 3, 2, true},
        {"1 reference, 1 point", 1, 1, false},
        {"2 references, 1 point, one lost", 2, 1, true},
        {"1 reference, 3 points", 1, 3, false},
    };
    for (const auto& c : cases) {
        Address_Space space;
        Build_Plant(space);
        space.references_per_answer = c.references_per_answer;
        space.continuation_points = c.continuation_points;
        space.lose_next_continuation_point = c.lose_a_point;

        const std::vector<TFound_Variable> found =
            Browse_Variables(space, {4, 6}, std::chrono::steady_clock::now() + std::chrono::seconds(10));
        const auto by_name = By_Name(found);
        ASSERT_EQ(by_name.size(), 26u) << c.name;
        EXPECT_EQ(by_name.at("Tag7").data_type, 3) << "Int16";
        EXPECT_EQ(by_name.at("Tag7").access_level, 3);
        EXPECT_EQ(by_name.at("Level").data_type, 10) << "Double";
        EXPECT_EQ(by_name.at("EURange").data_type, 21) << "a structure is no built-in type of 1 to 15";
        EXPECT_EQ(by_name.at("InputArguments").data_type, 21);
        EXPECT_EQ(by_name.at("Period").data_type, 10) << "Duration is a Double";
        EXPECT_EQ(by_name.at("Mode").data_type, 5) << "an enumeration is an Int32";
        EXPECT_EQ(by_name.at("Period").access_level, 2);
        EXPECT_EQ(by_name.at("History").access_level, 1) << "only reading and writing are kept";
        EXPECT_LE(space.largest_request, 6u) << c.name << ": no request carries more nodes than the server allows";
        EXPECT_EQ(space.points_held, 0u) << c.name << ": every chain followed to its end";
    }
}

TEST(Browse_Variables, SeveralRequestsInFlightAnsweredOutOfOrder)
{
    const struct {
        const char* name;
        std::size_t continuation_points;
        std::size_t busy_above;
    } cases[] = {
        {"2 points", 2, 0},
        {"1 point", 1, 0},
        {"busy beyond one request", 2, 1},
        {"busy beyond two requests", 3, 2},
    };
    for (const auto& c : cases) {
        Pipelined_Space space;
        Build_Plant(space);
        space.references_per_answer = 2;
        space.continuation_points = c.continuation_points;
        space.busy_above = c.busy_above;

        const auto found = Browse_Variables(space, {4, 6}, std::chrono::steady_clock::now() + std::chrono::seconds(10));
        const auto by_name = By_Name(found);
        EXPECT_EQ(by_name.size(), 26u) << c.name;
        EXPECT_EQ(by_name.at("Mode").data_type, 5) << c.name;
        EXPECT_EQ(by_name.at("Tag19").access_level, 3) << c.name;
        EXPECT_EQ(space.points_held, 0u) << c.name;
        EXPECT_LE(space.largest_request, 6u) << c.name;
        if (c.busy_above == 0) {
            EXPECT_GT(space.most_in_flight, 1u) << c.name << ": requests overlap";
        } else {
            EXPECT_TRUE(space.refused) << c.name;
            EXPECT_LE(space.most_in_flight_after_refusal, 1u) << c.name << ": one at a time once refused";
        }
    }
}

TEST(Browse_Variables, BatchesStayFullAcrossLevels)
{
    // A chain of 12 folders, each with 7 variables and the next folder, beside
    // a folder of 300 variables; 40 nodes per Browse, 25 variables per Read.
    // The chain is 14 levels deep, Objects and the last variables included,
    // and its 398 nodes fit into 14 Browse requests when each level goes out
    // with the batch after the one that found it; 384 variables need 16 Reads.
    const auto build = [](Address_Space& space) {
        space.references_per_answer = 1000;
        TNode_Id level = TNode_Id::Numeric(node::Objects_Folder);
        space.nodes[level] = {node_class::Object, "Objects", {}, 0, {}};
        std::uint32_t next = 1;
        const TNode_Id side = space.Add(level, Id(next++), node_class::Object, "Side");
        for (int v = 0; v < 300; ++v) space.Add(side, Id(next++), node_class::Variable, "S" + std::to_string(v), TNode_Id::Numeric(6), 1);
        for (int depth = 1; depth <= 12; ++depth) {
            level = space.Add(level, Id(next++), node_class::Object, "L" + std::to_string(depth));
            for (int v = 0; v < 7; ++v) {
                space.Add(level, Id(next++), node_class::Variable, "L" + std::to_string(depth) + "V" + std::to_string(v),
                          TNode_Id::Numeric(6), 1);
            }
        }
    };
    Address_Space in_order;
    Pipelined_Space pipelined;
    for (Address_Space* space : {&in_order, static_cast<Address_Space*>(&pipelined)}) {
        build(*space);
        TLeast_Requests least;
        const auto found =
            Browse_Variables(*space, {40, 50}, std::chrono::steady_clock::now() + std::chrono::seconds(10), {}, &least);
        const char* name = space == &in_order ? "one at a time" : "four in flight";
        EXPECT_EQ(found.size(), 384u) << name;
        EXPECT_EQ(space->browse_requests, 14) << name;
        EXPECT_EQ(space->read_requests, 16) << name;
        EXPECT_EQ(least.browse, 14u) << name;
        EXPECT_EQ(least.read, 16u) << name;
        EXPECT_EQ(least.browse_next, 0u) << name;
    }
}

TEST(Browse_Variables, NodeTheServerCannotFinishFailsTheBrowse)
{
    // The server holds no continuation point at all: the plant's folders can never be finished.
    Address_Space space;
    Build_Plant(space);
    space.continuation_points = 0;
    try {
        Browse_Variables(space, {4, 6}, std::chrono::steady_clock::now() + std::chrono::seconds(10));
        ADD_FAILURE() << "a browse with nodes left unfinished gave a list";
    } catch (const TUa_Error& error) {
        EXPECT_EQ(error.Status(), status::BadNoContinuationPoints) << error.what();
    }
}

TEST(Browse_Variables, WatchHearsTheCountGrowAndCanCancel)
{
    Address_Space space;
    Build_Plant(space);
    std::vector<std::size_t> counts;
    TBrowse_Watch watch;
    watch.found = [&](std::size_t found) { counts.push_back(found); };
    const auto found = Browse_Variables(space, {4, 6}, std::chrono::steady_clock::now() + std::chrono::seconds(10), watch);
    ASSERT_FALSE(counts.empty());
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
    EXPECT_LT(counts.front(), found.size()) << "heard while the browse runs, not only at its end";
    EXPECT_EQ(counts.back(), found.size());

    Address_Space cancelled_space;
    Build_Plant(cancelled_space);
    int answers = 0;
    watch.found = [&](std::size_t) { ++answers; };
    watch.cancelled = [&] { return answers >= 2; };
    try {
        Browse_Variables(cancelled_space, {4, 6}, std::chrono::steady_clock::now() + std::chrono::seconds(10), watch);
        ADD_FAILURE() << "a cancelled browse gave a list";
    } catch (const TUa_Error& error) {
        EXPECT_EQ(error.Status(), status::BadRequestCancelledByClient) << error.what();
    }
    EXPECT_EQ(cancelled_space.requests, 2) << "nothing sent once cancelled";
}

TEST(Browse_Variables, DeadlineEndsTheBrowse)
{
    Address_Space space;
    space.nodes[TNode_Id::Numeric(node::Objects_Folder)] = {};
    EXPECT_THROW(Browse_Variables(space, {10, 10}, std::chrono::steady_clock::now() - std::chrono::seconds(1)),
                 std::runtime_error);
}

}  // namespace
}  // namespace lantrov::opcua_search
