#pragma once

#include "image/opcua_table.h"
#include "image/parameter_block.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lantrov::image {

// Everything one compile produces: the two records and the two device images.
struct TCompile_State {
    TParameterBlock parameter_block{};
    TOPC_UA_Main opc_ua_table;
    std::vector<std::uint8_t> bank1_buffer;
    std::size_t bank1_length = 0;  // 2048 after a compile
    std::vector<std::uint8_t> bank2_buffer;
    std::size_t bank2_length = 0;
};

// Builds bank 1 from ParGen.xml and bank 2 from OPC_UA_Client.xml. Every
// compile starts from empty values, so a missing file gives the defaults,
// never what an earlier compile read. Errors of the readers pass through,
// and a bank 2 image longer than the device holds throws an Error; either
// way the banks of the previous compile stay in `state`.
void Compile_Banks(TCompile_State& state, const std::string& par_gen_file, const std::string& opc_ua_client_file);

// Writes "bin/bank1.bin" and "bin/bank2.bin" in the project folder as a pair:
// either both are replaced or neither is. A file that cannot be written throws
// an Error naming it.
void Save_Banks(const TCompile_State& state, const std::string& project_dir);

}  // namespace lantrov::image
