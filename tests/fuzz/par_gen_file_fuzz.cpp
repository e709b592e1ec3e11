// ParGen.xml of a project: read, written back and read again. The window
// saves what it read, so a second reading must give the same parameters.
#include "fuzz_support.h"

#include "common/error.h"
#include "params/par_gen_file.h"

using namespace lantrov;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::Scratch().Write("ParGen.xml", fuzz::As_Text(data, size));
    params::TPar_Gen first;
    try {
        first = params::Load_Par_Gen(path);
    } catch (const Error&) {
        return 0;
    }
    params::Save_Par_Gen(first, path);
    fuzz::Require(params::Load_Par_Gen(path) == first, "saved parameters read back unchanged");
    return 0;
}
