// Every response message the client decodes. The first byte picks the
// message, the second is the number of results the client asked for.
// A Read response's values go through an encode-decode round trip as well.
#include "fuzz_support.h"

#include "opcua_search/ua_services.h"

#include <optional>

using namespace lantrov;
using namespace lantrov::opcua_search;

namespace {

TBytes Encode_Values(const std::vector<TData_Value>& values)
{
    TUa_Writer w;
    w.Array(values, [](TUa_Writer& out, const TData_Value& value) { out.Data_Value(value); });
    return w.Take();
}

void Check_Read_Values(const std::vector<TData_Value>& values)
{
    const TBytes first = Encode_Values(values);
    TUa_Reader r(first);
    const auto again = r.Array(1, [](TUa_Reader& reader) { return reader.Data_Value(); });
    fuzz::Require(r.At_End(), "the values' encoding decodes to its last byte");
    fuzz::Require(Encode_Values(again) == first, "encoding the read values is stable");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const std::size_t expected = data[1];
    const std::span<const std::uint8_t> body(data + 2, size - 2);
    std::optional<std::vector<TData_Value>> read_values;
    try {
        switch (data[0] % 8) {
        case 0: Decode_Open_Secure_Channel_Response(body); break;
        case 1: Decode_Get_Endpoints_Response(body); break;
        case 2: Decode_Create_Session_Response(body); break;
        case 3: Decode_Activate_Session_Response(body); break;
        case 4: Decode_Close_Session_Response(body); break;
        case 5: Decode_Browse_Response(body, expected); break;
        case 6: Decode_Browse_Next_Response(body, expected); break;
        default: read_values = Decode_Read_Response(body, expected); break;
        }
    } catch (const TUa_Error&) {
        // A fault, a bad result or bytes that do not decode: the caller reports it.
    }
    if (read_values) Check_Read_Values(*read_values);
    return 0;
}
