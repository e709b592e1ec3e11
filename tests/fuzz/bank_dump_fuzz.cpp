// `lantrov-cli dump` on any file: both listings must cope with any bytes.
#include "fuzz_support.h"

#include "image/bank_dump.h"
#include "image/opcua_table.h"

using namespace lantrov;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view image = fuzz::As_Text(data, size);
    // The command picks one listing by the checksum; both are run here, so
    // neither depends on the fuzzer finding a matching checksum.
    image::Looks_Like_Bank1(image);
    image::Dump_Bank1(image);
    image::Dump_Bank2(image, image::OPC_UA_Table_Base);
    return 0;
}
