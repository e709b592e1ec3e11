#include "image/opcua_client_reader.h"

#include "common/error.h"

#include <gtest/gtest.h>

#include <random>

namespace lantrov::image {
namespace {

// The outcome of reading one text: the image of its servers, or the fact that it failed.
std::optional<std::vector<std::uint8_t>> Outcome(const std::string& text)
{
    try {
        TOPC_UA_Main table;
        table.opcua_server = Read_Client_Servers(text, "OPC_UA_Client.xml");
        table.server_number = static_cast<std::uint32_t>(table.opcua_server.size());
        std::vector<std::uint8_t> image;
        Write_OPC_UA_Table(table, image, 0);
        return image;
    } catch (const Error&) {
        return std::nullopt;
    }
}

// Files the editor writes are read without building a document; any other
// text goes through the XML parser. A comment after the root forces the
// parser, so damaged variants of a real file must read alike either way.
TEST(Read_Client_Servers, DamagedFilesReadAsTheParserReadsThem)
{
    const std::string original =
        "<OPC_UA_Client><OPC_UA_Server_List><OPC_UA_Server Enable=\"1\" ServerAddress=\"opc.tcp://h:4840\" "
        "Authorization=\"Username and Password\" UserName=\"op&amp;1\" Password=\"p&#10;w\" Certificate=\"\" "
        "PrivateKey=\"\" SecurityType=\"Sign\" SecurityPolicy=\"Basic 256\" Mnemonic=\"m\"><OPC_UA_Variables>"
        "<OPC_UA_Read_Var><Variable Enable=\"1\" DisplayName=\"T\u00E8\" NodeType=\"String\" NodeID=\"ns.Tag&lt;1&gt;\" "
        "VarType=\"Int32\" NameSpaceIndex=\"2\" VarArray=\"Array\" Start=\"1\" Length=\"3\" OnChange=\"0\" "
        "OnCMD=\"0\" OnTimer=\"0\" Time=\"500\" Position=\"10\" StartBit=\"0\" Swap=\"1\" Swap_Word=\"0\" "
        "Swap_All=\"0\" Mnemonic=\"\"/></OPC_UA_Read_Var><OPC_UA_Write_Var><Variable Enable=\"1\" "
        "DisplayName=\"G\" NodeType=\"Guid\" NodeID=\"01234567-89AB-CDEF-0123-456789ABCDEF\" VarType=\"Float\" "
        "NameSpaceIndex=\"3\" VarArray=\"Var\" Start=\"0\" Length=\"0\" OnChange=\"1\" OnCMD=\"0\" OnTimer=\"1\" "
        "Time=\"100\" Position=\"20\" StartBit=\"3\" Swap=\"0\" Swap_Word=\"1\" Swap_All=\"0\" Mnemonic=\"\"/>"
        "</OPC_UA_Write_Var></OPC_UA_Variables></OPC_UA_Server></OPC_UA_Server_List></OPC_UA_Client>";
    ASSERT_TRUE(Outcome(original));

    const std::string alphabet = std::string("<>&;#x\"'=/!?- \t\r\n0123456789AaFfZz$\xC3\xA9\xFF") + '\0';
    std::mt19937 random(20261212);
    const auto pick = [&](std::size_t size) { return std::uniform_int_distribution<std::size_t>(0, size - 1)(random); };
    int disagreements = 0;
    for (int round = 0; round < 3000 && disagreements < 5; ++round) {
        std::string text = original;
        for (std::size_t edits = 1 + pick(3); edits > 0; --edits) {
            const std::size_t at = pick(text.size());
            switch (pick(3)) {
            case 0: text[at] = alphabet[pick(alphabet.size())]; break;
            case 1: text.insert(at, 1, alphabet[pick(alphabet.size())]); break;
            default: text.erase(at, 1); break;
            }
        }
        if (Outcome(text) != Outcome(text + "<!-- c -->")) {
            ADD_FAILURE() << "round " << round << " reads differently: " << text;
            ++disagreements;
        }
    }
}

}  // namespace
}  // namespace lantrov::image
