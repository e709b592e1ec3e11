// Ethernet_Update.xml as the updater reads it: any text either gives a job the
// client can be handed or an Error; never a crash. The device addresses it
// holds read the same again from the text the client shows for them.
#include "fuzz_support.h"

#include "common/error.h"
#include "device/device_address.h"
#include "update/update_job.h"

using namespace lantrov;

namespace {

void Check_Address(const std::string& text)
{
    const auto address = device::Device_Address(text);
    if (address) fuzz::Require(device::Device_Address(device::Address_Text(*address)) == address, "address round trip");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    update::TUpdate_Job job;
    try {
        job = update::Read_Update_Job(fuzz::As_Text(data, size), "Ethernet_Update.xml");
    } catch (const Error&) {
        return 0;
    }
    fuzz::Require(!job.IP_Address_Dev.empty(), "a job names its device");
    Check_Address(job.IP_Address_Dev);
    for (const update::TUpdate_Operation& op : job.Operations) {
        fuzz::Require(!op.FileName.empty(), "every operation names its file");
        Check_Address(op.IP_Address);
    }
    return 0;
}
