#include "opcua_search/ua_binary.h"

#include "hex_bytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace lantrov::opcua_search {
namespace {

using test::Hex;

// `head`, then `unit` `times` times, then `tail`, all in hexadecimal.
TBytes Repeat(std::string_view head, std::string_view unit, int times, std::string_view tail)
{
    std::string text(head);
    text += " ";
    for (int i = 0; i < times; ++i) text.append(unit).append(" ");
    return Hex(text.append(tail));
}

const TGuid Sample_Guid{0x72962B91, 0xFA75, 0x4AE6, {0x8D, 0x28, 0xB4, 0x04, 0xDC, 0x7D, 0xAF, 0x63}};
const char* const Sample_Guid_Bytes = "91 2B 96 72 75 FA E6 4A 8D 28 B4 04 DC 7D AF 63";

TVariant V(TBuilt_In type, TScalar value)
{
    return TVariant::Scalar_Of(type, std::move(value));
}

TVariant Array_Of(TBuilt_In type, std::vector<TScalar> values, std::vector<std::int32_t> dimensions = {})
{
    TVariant variant;
    variant.type = type;
    variant.is_array = true;
    variant.values = std::move(values);
    variant.dimensions = std::move(dimensions);
    return variant;
}

TVariant Node(TNode_Id id)
{
    return V(TBuilt_In::NodeId, TBox<TNode_Id>(std::move(id)));
}

struct TCase {
    const char* name;
    TVariant value;
    TBytes bytes;
};

// Every built-in type and every NodeId form, each with its byte image.
std::vector<TCase> Round_Trips()
{
    TExpanded_Node_Id remote{TNode_Id::Numeric(5), "u", 7};
    TExpanded_Node_Id by_string{TNode_Id::String("x", 2), "", 0};
    TData_Value full;
    full.value = V(TBuilt_In::Int32, std::int64_t{7});
    full.status = 0x80000000u;
    full.source_timestamp = 1;
    full.source_picoseconds = 2;
    full.server_timestamp = 3;
    full.server_picoseconds = 4;
    return {
        {"Null", TVariant{}, Hex("00")},
        {"Boolean", V(TBuilt_In::Boolean, true), Hex("01 01")},
        {"SByte", V(TBuilt_In::SByte, std::int64_t{-2}), Hex("02 FE")},
        {"Byte", V(TBuilt_In::Byte, std::uint64_t{200}), Hex("03 C8")},
        {"Int16", V(TBuilt_In::Int16, std::int64_t{-2}), Hex("04 FE FF")},
        {"UInt16", V(TBuilt_In::UInt16, std::uint64_t{0xBEEF}), Hex("05 EF BE")},
        {"Int32", V(TBuilt_In::Int32, std::int64_t{-2}), Hex("06 FE FF FF FF")},
        {"UInt32", V(TBuilt_In::UInt32, std::uint64_t{4000000000u}), Hex("07 00 28 6B EE")},
        {"Int64", V(TBuilt_In::Int64, std::int64_t{-2}), Hex("08 FE FF FF FF FF FF FF FF")},
        {"UInt64", V(TBuilt_In::UInt64, std::uint64_t{0x0102030405060708u}), Hex("09 08 07 06 05 04 03 02 01")},
        {"Float", V(TBuilt_In::Float, 1.5), Hex("0A 00 00 C0 3F")},
        {"Double", V(TBuilt_In::Double, -2.5), Hex("0B 00 00 00 00 00 00 04 C0")},
        {"String UTF-8", V(TBuilt_In::String, std::string("Tank \xC3\xA9")), Hex("0C 07 00 00 00 54 61 6E 6B 20 C3 A9")},
        {"DateTime", V(TBuilt_In::DateTime, std::int64_t{0x01D9000000000001}), Hex("0D 01 00 00 00 00 00 D9 01")},
        {"Guid", V(TBuilt_In::Guid, Sample_Guid), Hex(std::string("0E ") + Sample_Guid_Bytes)},
        {"ByteString", V(TBuilt_In::ByteString, std::string("\x00\xFF\x80", 3)), Hex("0F 03 00 00 00 00 FF 80")},
        {"XmlElement", V(TBuilt_In::XmlElement, std::string("<a/>")), Hex("10 04 00 00 00 3C 61 2F 3E")},
        {"NodeId two-byte", Node(TNode_Id::Numeric(85)), Hex("11 00 55")},
        {"NodeId four-byte", Node(TNode_Id::Numeric(1000, 2)), Hex("11 01 02 E8 03")},
        {"NodeId numeric, large namespace", Node(TNode_Id::Numeric(4294967295u, 300)), Hex("11 02 2C 01 FF FF FF FF")},
        {"NodeId numeric, large id", Node(TNode_Id::Numeric(70000)), Hex("11 02 00 00 70 11 01 00")},
        {"NodeId string", Node(TNode_Id::String("Ab", 1)), Hex("11 03 01 00 02 00 00 00 41 62")},
        {"NodeId GUID", Node(TNode_Id::Guid(Sample_Guid, 4)), Hex(std::string("11 04 04 00 ") + Sample_Guid_Bytes)},
        {"NodeId ByteString", Node(TNode_Id::Byte_String(std::string("\x00\x01", 2), 5)), Hex("11 05 05 00 02 00 00 00 00 01")},
        {"ExpandedNodeId with URI and server", V(TBuilt_In::ExpandedNodeId, TBox<TExpanded_Node_Id>(remote)),
         Hex("12 C0 05 01 00 00 00 75 07 00 00 00")},
        {"ExpandedNodeId plain", V(TBuilt_In::ExpandedNodeId, TBox<TExpanded_Node_Id>(by_string)),
         Hex("12 03 02 00 01 00 00 00 78")},
        {"StatusCode", V(TBuilt_In::StatusCode, std::uint64_t{0x80340000u}), Hex("13 00 00 34 80")},
        {"QualifiedName", V(TBuilt_In::QualifiedName, TBox<TQualified_Name>(TQualified_Name{3, "Q"})), Hex("14 03 00 01 00 00 00 51")},
        {"LocalizedText", V(TBuilt_In::LocalizedText, TBox<TLocalized_Text>(TLocalized_Text{"en", "Hi"})),
         Hex("15 03 02 00 00 00 65 6E 02 00 00 00 48 69")},
        {"LocalizedText without locale", V(TBuilt_In::LocalizedText, TBox<TLocalized_Text>(TLocalized_Text{"", "x"})),
         Hex("15 02 01 00 00 00 78")},
        {"ExtensionObject", V(TBuilt_In::ExtensionObject, TBox<TExtension_Object>(TExtension_Object{TNode_Id::Numeric(321), 1, "AB"})),
         Hex("16 01 00 41 01 01 02 00 00 00 41 42")},
        {"ExtensionObject without body", V(TBuilt_In::ExtensionObject, TBox<TExtension_Object>(TExtension_Object{})), Hex("16 00 00 00")},
        {"DataValue, every field", V(TBuilt_In::DataValue, TBox<TData_Value>(full)),
         Hex("17 3F 06 07 00 00 00 00 00 00 80 01 00 00 00 00 00 00 00 02 00 03 00 00 00 00 00 00 00 04 00")},
        {"DataValue, empty", V(TBuilt_In::DataValue, TBox<TData_Value>(TData_Value{})), Hex("17 00")},
        {"Int32 matrix", Array_Of(TBuilt_In::Int32, {std::int64_t{1}, std::int64_t{2}, std::int64_t{3}, std::int64_t{4}}, {2, 2}),
         Hex("C6 04 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 02 00 00 00 02 00 00 00 02 00 00 00")},
        {"Variant array", Array_Of(TBuilt_In::Variant, {TBox<TVariant>(V(TBuilt_In::Boolean, true)),
                                                        TBox<TVariant>(V(TBuilt_In::String, std::string("a")))}),
         Hex("98 02 00 00 00 01 01 0C 01 00 00 00 61")},
        {"Empty String array", Array_Of(TBuilt_In::String, {}), Hex("8C 00 00 00 00")},
    };
}

// Bytes that only decode: the null forms, reserved types, skipped diagnostics.
std::vector<TCase> Decode_Only()
{
    return {
        {"null String reads as empty", V(TBuilt_In::String, std::string()), Hex("0C FF FF FF FF")},
        {"null array reads as empty", Array_Of(TBuilt_In::Int32, {}), Hex("86 FF FF FF FF")},
        {"reserved type 26 reads as ByteString", V(static_cast<TBuilt_In>(26), std::string("\x01\x02")),
         Hex("1A 02 00 00 00 01 02")},
        {"one dimension is kept", Array_Of(TBuilt_In::Int32, {std::int64_t{5}}, {1}),
         Hex("C6 01 00 00 00 05 00 00 00 01 00 00 00 01 00 00 00")},
        {"DiagnosticInfo is skipped whole", V(TBuilt_In::DiagnosticInfo, std::monostate{}),
         Hex("19 7F 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 01 00 00 00 7A 05 00 00 80 "
             "43 01 00 00 00 02 00 00 00 20 00 00 00 80")},
    };
}

TVariant Decode(const TBytes& bytes, std::size_t* consumed = nullptr)
{
    TUa_Reader reader(bytes);
    TVariant value = reader.Variant();
    if (consumed) *consumed = reader.Position();
    return value;
}

TEST(Ua_Binary, EveryTypeEncodesToItsBytesAndBack)
{
    for (const TCase& c : Round_Trips()) {
        TUa_Writer writer;
        writer.Variant(c.value);
        EXPECT_EQ(writer.Bytes(), c.bytes) << c.name;
        std::size_t consumed = 0;
        EXPECT_EQ(Decode(c.bytes, &consumed), c.value) << c.name;
        EXPECT_EQ(consumed, c.bytes.size()) << c.name;
    }
    for (const TCase& c : Decode_Only()) {
        std::size_t consumed = 0;
        EXPECT_EQ(Decode(c.bytes, &consumed), c.value) << c.name;
        EXPECT_EQ(consumed, c.bytes.size()) << c.name;
    }
}

TEST(Ua_Binary, TruncationAtEveryByteIsADecodeError)
{
    auto cases = Round_Trips();
    auto more = Decode_Only();
    cases.insert(cases.end(), more.begin(), more.end());
    for (const TCase& c : cases) {
        for (std::size_t length = 0; length < c.bytes.size(); ++length) {
            const TBytes prefix(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(length));
            EXPECT_THROW(Decode(prefix), TDecode_Error) << c.name << " cut to " << length;
        }
    }
}

TEST(Ua_Binary, MalformedInputIsADecodeError)
{
    TBytes too_many(5 + TUa_Reader::Max_Variant_Elements + 1, 0x01);
    too_many[0] = 0x81;
    const std::uint32_t count = TUa_Reader::Max_Variant_Elements + 1;
    for (int i = 0; i < 4; ++i) too_many[1 + i] = static_cast<std::uint8_t>(count >> (8 * i));

    const std::pair<const char*, TBytes> cases[] = {
        {"String longer than the buffer", Hex("0C 10 00 00 00 41 42")},
        {"String of 2 GiB", Hex("0C FF FF FF 7F 41")},
        {"String length -2", Hex("0C FE FF FF FF")},
        {"array length -2", Hex("86 FE FF FF FF")},
        {"array length INT32_MIN", Hex("86 00 00 00 80")},
        {"array of 2^31-1 Int32", Hex("86 FF FF FF 7F 00 00 00 00")},
        {"array of 2^31-1 Variants", Hex("98 FF FF FF 7F 00")},
        {"two Guids in the bytes of one", Hex(std::string("8E 02 00 00 00 ") + Sample_Guid_Bytes)},
        {"three Strings in eight bytes", Hex("8C 03 00 00 00 00 00 00 00 00 00 00 00")},
        {"2^31-1 array dimensions", Hex("C6 01 00 00 00 05 00 00 00 FF FF FF 7F")},
        {"dimensions not matching the length", Hex("C6 04 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 "
                                                   "02 00 00 00 03 00 00 00 02 00 00 00")},
        {"negative dimension with elements", Hex("C6 01 00 00 00 05 00 00 00 02 00 00 00 FF FF FF FF 01 00 00 00")},
        {"too many Variant elements in one message", too_many},
        {"unknown NodeId encoding", Hex("11 06 00 00")},
        {"ExpandedNodeId flags on a NodeId", Hex("11 80 05")},
        {"unknown ExpandedNodeId encoding", Hex("12 87 00 00")},
        {"unknown ExtensionObject body encoding", Hex("16 00 00 03")},
        {"ExtensionObject body beyond the buffer", Hex("16 00 00 01 FF 00 00 00")},
        {"Variant type 40", Hex("28 00 00 00 00")},
        {"Null Variant with the array flag", Hex("80 00 00 00 00")},
        {"scalar with dimensions", Hex("46 01 00 00 00")},
        {"scalar Variant inside a Variant", Hex("18 06 01 00 00 00")},
        {"Variants nested 40 deep", Repeat("", "98 01 00 00 00", 40, "00")},
        {"DataValues nested 40 deep", Repeat("", "17 01", 40, "00")},
        {"DiagnosticInfos nested 40 deep", Repeat("19", "40", 40, "00")},
    };
    for (const auto& [name, bytes] : cases) {
        EXPECT_THROW(Decode(bytes), TDecode_Error) << name;
    }
}

TEST(Ua_Binary, NestingWithinTheLimitDecodes)
{
    TVariant value = Decode(Repeat("", "98 01 00 00 00", 20, "00"));
    int depth = 0;
    for (const TVariant* v = &value; v->type == TBuilt_In::Variant; v = &*std::get<TBox<TVariant>>(v->values.front())) ++depth;
    EXPECT_EQ(depth, 20);

    TBytes diagnostics = Repeat("", "40", 20, "00");
    TUa_Reader reader(diagnostics);
    reader.Skip_Diagnostic_Info();
    EXPECT_TRUE(reader.At_End());
}

TEST(Ua_Binary, ValuesThatCannotBeEncodedAreRefused)
{
    TVariant no_value;
    no_value.type = TBuilt_In::Int32;
    TVariant wrong_element = V(TBuilt_In::Int32, std::string("7"));
    TVariant scalar_variant = V(TBuilt_In::Variant, TBox<TVariant>(V(TBuilt_In::Boolean, true)));
    for (const TVariant* value : {&no_value, &wrong_element, &scalar_variant}) {
        TUa_Writer writer;
        EXPECT_THROW(writer.Variant(*value), TUa_Error);
    }
}

TEST(Ua_Binary, NodeIdTexts)
{
    const std::pair<TNode_Id, const char*> cases[] = {
        {TNode_Id::Numeric(85), "i=85"},
        {TNode_Id::Numeric(4294967295u, 2), "ns=2;i=4294967295"},
        {TNode_Id::String("Tank.Level", 3), "ns=3;s=Tank.Level"},
        {TNode_Id::Guid(Sample_Guid, 1), "ns=1;g=72962B91-FA75-4AE6-8D28-B404DC7DAF63"},
        {TNode_Id::Byte_String(std::string("\x00\xFF\x10\x41", 4), 4), "ns=4;b=AP8QQQ=="},
    };
    for (const auto& [id, text] : cases) EXPECT_EQ(Format_Node_Id(id), text);
}

}  // namespace
}  // namespace lantrov::opcua_search
