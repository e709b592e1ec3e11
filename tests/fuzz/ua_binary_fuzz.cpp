// The OPC UA binary decoders of the built-in types, each with a round trip:
// what a value decodes to is encoded, decoded again and encoded again, and
// the two encodings must be the same bytes (bytes, not values, so that a
// NaN compares equal to itself). The first byte picks the type.
#include "fuzz_support.h"

#include "opcua_search/ua_binary.h"

using namespace lantrov;
using namespace lantrov::opcua_search;

namespace {

template <class T>
void Round_Trip(std::span<const std::uint8_t> bytes, T (TUa_Reader::*read)(), void (TUa_Writer::*write)(const T&))
{
    TUa_Reader reader(bytes);
    const T value = (reader.*read)();
    TUa_Writer first;
    (first.*write)(value);

    TUa_Reader again(first.Bytes());
    const T second_value = (again.*read)();
    fuzz::Require(again.At_End(), "a value's encoding decodes to its last byte");
    TUa_Writer second;
    (second.*write)(second_value);
    fuzz::Require(first.Bytes() == second.Bytes(), "encoding what was decoded is stable");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    try {
        switch (data[0] % 8) {
        case 0: Round_Trip(bytes, &TUa_Reader::Variant, &TUa_Writer::Variant); break;
        case 1: Round_Trip(bytes, &TUa_Reader::Data_Value, &TUa_Writer::Data_Value); break;
        case 2: Round_Trip(bytes, &TUa_Reader::Node_Id, &TUa_Writer::Node_Id); break;
        case 3: Round_Trip(bytes, &TUa_Reader::Expanded_Node_Id, &TUa_Writer::Expanded_Node_Id); break;
        case 4: Round_Trip(bytes, &TUa_Reader::Extension_Object, &TUa_Writer::Extension_Object); break;
        case 5: Round_Trip(bytes, &TUa_Reader::Localized_Text, &TUa_Writer::Localized_Text); break;
        case 6: Round_Trip(bytes, &TUa_Reader::Qualified_Name, &TUa_Writer::Qualified_Name); break;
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
