#include "image/compile_state.h"

#include "common/atomic_file.h"
#include "common/error.h"
#include "common/paths.h"

#include <string_view>

namespace lantrov::image {

namespace {

std::string_view Bank_Bytes(const std::vector<std::uint8_t>& buffer, std::size_t length)
{
    return std::string_view(reinterpret_cast<const char*>(buffer.data()), length);
}

}  // namespace

void Compile_Banks(TCompile_State& state, const std::string& par_gen_file, const std::string& opc_ua_client_file)
{
    Reset_Parameter_Block(state.parameter_block);
    state.opc_ua_table = TOPC_UA_Main{};
    Read_Parameter_Keys(state.parameter_block, state.opc_ua_table, par_gen_file);
    state.parameter_block.opcua_table_address = OPC_UA_Table_Base;
    Read_OPC_UA_Client(state.opc_ua_table, opc_ua_client_file, OPC_UA_Table_Base);

    // Refused before either buffer changes, so the banks of the last compile stay whole.
    const std::size_t bank2_size = OPC_UA_Table_Size(state.opc_ua_table);
    if (bank2_size > OPC_UA_Table_Capacity) {
        throw Error("The OPC UA table compiled from \"" + opc_ua_client_file + "\" would be " +
                    std::to_string(bank2_size) + " bytes; the device holds at most " +
                    std::to_string(OPC_UA_Table_Capacity) + " bytes.");
    }

    state.bank1_length = 0;
    state.bank2_length = 0;
    state.bank1_length = Close_Parameter_Block(state.parameter_block, state.bank1_buffer, 0);
    state.bank2_length = Write_OPC_UA_Table(state.opc_ua_table, state.bank2_buffer, 0);
}

void Save_Banks(const TCompile_State& state, const std::string& project_dir)
{
    if (state.bank1_length != Parameter_Block_Size) throw Error("There are no compiled banks to save.");
    const std::string bin_dir = Join_Path(project_dir, "bin");
    // Both files are replaced together, so the device never gets a new bank 1 with an old bank 2.
    Write_Files_Atomically({{Join_Path(bin_dir, "bank1.bin"), Bank_Bytes(state.bank1_buffer, state.bank1_length)},
                            {Join_Path(bin_dir, "bank2.bin"), Bank_Bytes(state.bank2_buffer, state.bank2_length)}});
}

}  // namespace lantrov::image
