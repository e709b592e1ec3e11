// The OPC UA binary decoders of the built-in types, each with a round trip:
// what a value decodes to is encoded, decoded again and encoded again, and
// the two encodings must be the same bytes (bytes, not values, so that a
// NaN compares equal to itself). The first byte picks the type.
#include "fuzz_support.h"

#include "opcua_search/ua_binary.h"

using namespace lantrov;
using namespace lantrov::opcua_search;

namespace {

template <class Read, class Write>
void Round_Trip(std::span<const std::uint8_t> bytes, Read read, Write write)
{
    TUa_Reader reader(bytes);
    const auto value = read(reader);
    TUa_Writer first;
    write(first, value);

    TUa_Reader again(first.Bytes());
    const auto second_value = read(again);
    fuzz::Require(again.At_End(), "a value's encoding decodes to its last byte");
    TUa_Writer second;
    write(second, second_value);
    fuzz::Require(first.Bytes() == second.Bytes(), "encoding what was decoded is stable");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    try {
        switch (data[0] % 8) {
        case 0:
            Round_Trip(bytes, [](TUa_Reader& r) { return r.Variant(); },
                       [](TUa_Writer& w, const TVariant& v) { w.Variant(v); });
            break;
        case 1:
            Round_Trip(bytes, [](TUa_Reader& r) { return r.Data_Value(); },
                       [](TUa_Writer& w, const TData_Value& v) { w.Data_Value(v); });
            break;
        case 2:
            Round_Trip(bytes, [](TUa_Reader& r) { return r.Node_Id(); },
                       [](TUa_Writer& w, const TNode_Id& v) { w.Node_Id(v); });
            break;
        case 3:
            Round_Trip(bytes, [](TUa_Reader& r) { return r.Expanded_Node_Id(); },
                       [](TUa_Writer& w, const TExpanded_Node_Id& v) { w.Expanded_Node_Id(v); });
            break;
        case 4:
            Round_Trip(bytes, [](TUa_Reader& r) { return r.Extension_Object(); },
                       [](TUa_Writer& w, const TExtension_Object& v) { w.Extension_Object(v); });
            break;
        case 5:
            Round_Trip(bytes, [](TUa_Reader& r) { return r.Localized_Text(); },
                       [](TUa_Writer& w, const TLocalized_Text& v) { w.Localized_Text(v); });
            break;
        case 6:
            Round_Trip(bytes, [](TUa_Reader& r) { return r.Qualified_Name(); },
                       [](TUa_Writer& w, const TQualified_Name& v) { w.Qualified_Name(v); });
            break;
        default: {
            TUa_Reader r(bytes);
            r.Skip_Diagnostic_Infos();
            r.String_Array();
            Format_Node_Id(r.Node_Id());
            break;
        }
        }
    } catch (const TDecode_Error&) {
        // Bytes that do not decode are refused; only that is asked of them.
    }
    return 0;
}
