#include "opcua_search/ua_services.h"

#include "hex_bytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace lantrov::opcua_search {
namespace {

using test::Hex;

// A response header with request handle 7 and the given service result.
std::string Header(const char* result)
{
    return std::string("00 00 00 00 00 00 00 00 07 00 00 00 ") + result + " 00 FF FF FF FF 00 00 00 ";
}

const std::string Good = "00 00 00 00";

// One result: continuation point CA FE and one reference to ns=2;s=Tank, a
// Variable, organised by its parent, of type i=63.
const std::string Browse_Result = "01 00 00 00 "
                                  "00 00 00 00 02 00 00 00 CA FE 01 00 00 00 "
                                  "00 23 01 03 02 00 04 00 00 00 54 61 6E 6B "
                                  "02 00 04 00 00 00 54 61 6E 6B 02 04 00 00 00 54 61 6E 6B 02 00 00 00 00 3F "
                                  "00 00 00 00";

TEST(Ua_Services, BrowseResponseDecodes)
{
    const TBytes body = Hex("01 00 12 02 " + Header(Good.c_str()) + Browse_Result);
    const auto results = Decode_Browse_Response(body, 1);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].status, status::Good);
    EXPECT_EQ(results[0].continuation_point, "\xCA\xFE");
    ASSERT_EQ(results[0].references.size(), 1u);
    const TReference_Description& ref = results[0].references[0];
    EXPECT_EQ(ref.reference_type_id, TNode_Id::Numeric(35));
    EXPECT_TRUE(ref.is_forward);
    EXPECT_EQ(ref.node_id.node_id, TNode_Id::String("Tank", 2));
    EXPECT_TRUE(ref.node_id.Is_Local());
    EXPECT_EQ(ref.browse_name, (TQualified_Name{2, "Tank"}));
    EXPECT_EQ(ref.display_name.text, "Tank");
    EXPECT_EQ(ref.node_class, node_class::Variable);
    EXPECT_EQ(ref.type_definition.node_id, TNode_Id::Numeric(63));

    for (std::size_t length = 0; length < body.size(); ++length) {
        const TBytes prefix(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_THROW(Decode_Browse_Response(prefix, 1), TDecode_Error) << "cut to " << length;
    }
}

TEST(Ua_Services, FaultsAndBadResultsCarryTheServerStatus)
{
    const TBytes fault = Hex("01 00 8D 01 " + Header("00 00 10 80"));
    const TBytes bad_result = Hex("01 00 12 02 " + Header("00 00 34 80") + Browse_Result);
    const TBytes other_response = Hex("01 00 7A 02 " + Header(Good.c_str()) + "00 00 00 00 00 00 00 00");
    const std::pair<const char*, std::function<void(const TBytes&)>> decoders[] = {
        {"OpenSecureChannel", [](const TBytes& b) { Decode_Open_Secure_Channel_Response(b); }},
        {"GetEndpoints", [](const TBytes& b) { Decode_Get_Endpoints_Response(b); }},
        {"CreateSession", [](const TBytes& b) { Decode_Create_Session_Response(b); }},
        {"ActivateSession", [](const TBytes& b) { Decode_Activate_Session_Response(b); }},
        {"CloseSession", [](const TBytes& b) { Decode_Close_Session_Response(b); }},
        {"Browse", [](const TBytes& b) { Decode_Browse_Response(b, 1); }},
        {"BrowseNext", [](const TBytes& b) { Decode_Browse_Next_Response(b, 1); }},
    };
    auto status_of = [](const std::function<void(const TBytes&)>& decode, const TBytes& body) -> std::uint32_t {
        try {
            decode(body);
        } catch (const TDecode_Error&) {
            return 1;
        } catch (const TUa_Error& e) {
            return e.Status();
        }
        return 0;
    };
    for (const auto& [name, decode] : decoders) {
        EXPECT_EQ(status_of(decode, fault), status::BadTooManyOperations) << name;
        EXPECT_EQ(status_of(decode, other_response), status::BadUnknownResponse) << name;
    }
    EXPECT_EQ(status_of([](const TBytes& b) { Decode_Browse_Response(b, 1); }, bad_result), status::BadNodeIdUnknown);
}

TEST(Ua_Services, ResultCountMustMatchTheRequest)
{
    // A Read response claiming a million results is refused before anything is allocated.
    const std::pair<std::size_t, std::string> cases[] = {
        {2, "40 42 0F 00 00 00"},
        {2, "01 00 00 00 00 00 00 00 00"},
        {0, "01 00 00 00 00 00 00 00 00"},
    };
    for (const auto& [expected, results] : cases) {
        EXPECT_THROW(Decode_Read_Response(Hex("01 00 7A 02 " + Header(Good.c_str()) + results), expected), TUa_Error)
            << results;
    }
    const TBytes two = Hex("01 00 7A 02 " + Header(Good.c_str()) + "02 00 00 00 01 06 05 00 00 00 02 00 00 00 80 00 00 00 00");
    const auto values = Decode_Read_Response(two, 2);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(*values[0].value->Scalar<std::int64_t>(), 5);
    EXPECT_EQ(values[1].Status(), 0x80000000u);
}

}  // namespace
}  // namespace lantrov::opcua_search
