/*
 * Helpers the parameter window uses between stored values and controls. List indexes are mapped
 * both ways so that an index from the file that lies outside its list is kept. A fixed set of
 * address fields is tied to cable DHCP. Opening the file turns a thrown Error into a message that
 * comes back with default values.
 */
#include "params/par_gen_editing.h"

#include "common/error.h"
#include "params/par_gen_file.h"

#include <algorithm>

namespace lantrov::params {

int Shown_Item(std::int32_t index, std::size_t item_count)
{
    // Example: index 2 with 3 items shows item 2, while index 3 or -1 shows none.
    return index >= 0 && static_cast<std::size_t>(index) < item_count ? index : -1;
}

std::int32_t Saved_Index(std::int32_t loaded, int shown)
{
    return shown < 0 ? loaded : shown;
}

bool Set_By_DHCP_Cable(const Par_Gen_Member& member)
{
    static const Par_Gen_Member given_by_dhcp[] = {
        &TPar_Gen::OPC_UA_Client_IP1,  &TPar_Gen::OPC_UA_Client_IP2,  &TPar_Gen::OPC_UA_Client_IP3,
        &TPar_Gen::OPC_UA_Client_IP4,  &TPar_Gen::OPC_UA_Client_SM1,  &TPar_Gen::OPC_UA_Client_SM2,
        &TPar_Gen::OPC_UA_Client_SM3,  &TPar_Gen::OPC_UA_Client_SM4,  &TPar_Gen::OPC_UA_Client_GAT1,
        &TPar_Gen::OPC_UA_Client_GAT2, &TPar_Gen::OPC_UA_Client_GAT3, &TPar_Gen::OPC_UA_Client_GAT4,
        &TPar_Gen::OPC_UA_Client_EN_GAT,
    };
    return std::find(std::begin(given_by_dhcp), std::end(given_by_dhcp), member) != std::end(given_by_dhcp);
}

bool DHCP_WiFi_Enabled(Device_Type type)
{
    return type == Device_Type::Ethernet_Cable_WiFi;
}

int Device_Name_Limit(int current_length)
{
    return std::max(Device_Name_Typed_Max, current_length);
}

Par_Gen_Opening Open_Par_Gen(const std::string& path)
{
    try {
        return {Load_Par_Gen(path), {}};
    } catch (const Error& error) {
        // Only Error is caught; its message travels in the result, so the window can warn and
        // still open.
        return {TPar_Gen{}, error.what()};
    }
}

}  // namespace lantrov::params
