#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The update job: the one file through which the configurator tells the
// updater what to send to the device. Its element names and fixed texts are
// listed once here, for the writer and for every reader of the job.
namespace lantrov::update::job {

inline constexpr const char* File_Name = "Ethernet_Update.xml";
inline constexpr const char* Updater_Name = "Ethernet_Update";

inline constexpr const char* Root = "Ethernet_Update";

// The children of the root that carry a text, in their order, with the fixed
// text the configurator writes (nullptr: the device address, filled in).
struct Header_Element {
    const char* name;
    const char* text;
};
inline constexpr std::array<Header_Element, 7> Header = {{
    {"Version", "1000"},
    {"Title", "Tarvello - SWQ7R41 Ethernet Update"},
    {"IP_Address_Dev", nullptr},
    {"Application_Port", "10000"},
    {"Boot_Port", "2008"},
    {"Boot_Port_Sec", "2007"},
    {"Address_Protection", "0x07800"},
}};
enum Header_Index { Version, Title, IP_Address_Dev, Application_Port, Boot_Port, Boot_Port_Sec, Address_Protection };

// After the header: the protection values, then the operations.
inline constexpr const char* Protections = "Protections";
inline constexpr const char* Protection = "Protection";
inline constexpr const char* Protection_Value = "0x293";
inline constexpr const char* Operations = "Operations";
inline constexpr const char* Operation = "Operation";

// The three kinds of operation, in the order a job holds them.
enum class Operation_Kind { Firmware, Bank_1, Bank_2 };
inline constexpr std::size_t Operation_Kinds = 3;

// Where an operation's text comes from when it is not the same fixed text for every job.
enum class Source {
    Fixed,          // the kind's text in the table
    File_Name,      // the file of the kind, in the master or project folder
    Read_Back,      // "1" when read back is chosen, else "0"
    GoToApp_After,  // "1" on the last operation of the job, else "0"
};

// The 20 children of every Operation, in their order. `texts` are by kind
// (firmware, bank 1, bank 2); an empty text writes an empty element.
struct Operation_Element {
    const char* name;
    Source source;
    std::array<const char*, Operation_Kinds> texts;
};
inline constexpr std::array<Operation_Element, 20> Operation_Elements = {{
    {"Ope_Protection_Enabled", Source::Fixed, {"", "", ""}},
    {"Ope_GoToBoot_Before", Source::Fixed, {"0", "0", "0"}},
    {"Ope_GoToApp_Before", Source::Fixed, {"0", "0", "0"}},
    {"Ope_IP_Address", Source::Fixed, {"", "", ""}},
    {"Ope_Port", Source::Fixed, {"2008", "2008", "2008"}},
    {"Ope_Port_Sec", Source::Fixed, {"2007", "2007", "2007"}},
    {"Ope_Erase_Memory", Source::Fixed, {"0", "0", "0"}},
    {"Ope_FileName", Source::File_Name, {"/SimQ7R41.sim", "/bin/bank1.bin", "/bin/bank2.bin"}},
    {"Ope_Start_Address", Source::Fixed, {"0x8000", "0x07000", "0x80000"}},
    {"Ope_Memory_Type", Source::Fixed, {"0", "0", "0"}},
    {"Ope_Bank_Type", Source::Fixed, {"1", "2", "2"}},
    {"Ope_Read_Back", Source::Read_Back, {}},
    {"Ope_Write_CSS", Source::Fixed, {"1", "0", "0"}},
    {"Ope_Address_CSS", Source::Fixed, {"0x07A00", "0x07A00", "0x07A00"}},
    {"Ope_Command_CSS", Source::Fixed, {"0x02", "0x02", "0x02"}},
    {"Ope_Write_Internal_Data", Source::Fixed, {"0", "0", "0"}},
    {"Ope_WID_Address", Source::Fixed, {"0x07810", "0x07810", "0x07810"}},
    {"Ope_WID_Command", Source::Fixed, {"0x02", "0x02", "0x02"}},
    {"Ope_WID_Data", Source::Fixed, {"0x00, 0x00, 0x00, 0x01", "0x00, 0x00, 0x00, 0x01", "0x00, 0x00, 0x00, 0x01"}},
    {"Ope_GoToApp_After", Source::GoToApp_After, {}},
}};
enum Operation_Index {
    Ope_Protection_Enabled, Ope_GoToBoot_Before, Ope_GoToApp_Before, Ope_IP_Address, Ope_Port, Ope_Port_Sec,
    Ope_Erase_Memory, Ope_FileName, Ope_Start_Address, Ope_Memory_Type, Ope_Bank_Type, Ope_Read_Back, Ope_Write_CSS,
    Ope_Address_CSS, Ope_Command_CSS, Ope_Write_Internal_Data, Ope_WID_Address, Ope_WID_Command, Ope_WID_Data,
    Ope_GoToApp_After
};

// The entries of the update window's option list, by index.
enum Update_Option : int { Firmware_And_Configuration = 0, Firmware_Only = 1, Configuration_Only = 2 };

// The operations an option sends, in their order; none for an index outside the list.
std::vector<Operation_Kind> Operations_Of(int update_option);

}  // namespace lantrov::update::job

namespace lantrov::update {

// What the update window gives for a job.
struct TUpdate_Request {
    std::string IP_Address_Dev;  // the four address fields as typed, joined by "."
    int Update_Option = job::Firmware_And_Configuration;
    bool Read_Back = true;
    std::string Master_Dir;   // holds the firmware file
    std::string Project_Dir;  // holds bin/bank1.bin and bin/bank2.bin
};

// The job file and the updater beside the program in `exe_dir`.
std::string Update_Job_Path(const std::string& exe_dir);
std::string Updater_Path(const std::string& exe_dir);

// The job document's text.
std::string Update_Job_Document(const TUpdate_Request& request);

// Writes the job as Exe_Dir/Ethernet_Update.xml, replacing the whole previous
// job atomically; throws an Error naming the file when it cannot be written.
void Compile_XML_Parameter_New_Boot(const TUpdate_Request& request, const std::string& exe_dir);

// One operation of a job as the updater carries it out.
struct TUpdate_Operation {
    // Whether the device is unlocked with the job's protection values before
    // the memory is changed. The configurator writes the element empty, which
    // counts as enabled: a locked device refuses every write.
    bool Protection_Enabled = true;
    bool GoToBoot_Before = false;
    bool GoToApp_Before = false;
    std::string IP_Address;  // empty: the job's device address
    std::uint16_t Port = 0;
    std::uint16_t Port_Sec = 0;
    bool Erase_Memory = false;
    std::string FileName;
    std::uint32_t Start_Address = 0;
    std::uint32_t Memory_Type = 0;
    std::uint32_t Bank_Type = 0;
    bool Read_Back = false;
    bool Write_CSS = false;
    std::uint32_t Address_CSS = 0;
    std::uint32_t Command_CSS = 0;
    bool Write_Internal_Data = false;
    std::uint32_t WID_Address = 0;
    std::uint32_t WID_Command = 0;
    std::vector<std::uint8_t> WID_Data;
    bool GoToApp_After = false;
};

struct TUpdate_Job {
    std::string Version;
    std::string Title;
    std::string IP_Address_Dev;  // as written, e.g. "192.168.002.205"
    std::uint16_t Application_Port = 0;
    std::uint16_t Boot_Port = 0;
    std::uint16_t Boot_Port_Sec = 0;
    std::uint32_t Address_Protection = 0;
    std::vector<std::uint32_t> Protections;
    std::vector<TUpdate_Operation> Operations;
};

// Parses a job. Numbers are decimal, or hexadecimal after "0x"; flags are "0"
// or "1" (Ope_Protection_Enabled also empty, meaning "1"); Ope_WID_Data is a list of bytes separated by commas. A job that is
// not well-formed, misses an element or holds a value out of its range throws
// an Error naming `source_name`, the operation (from 1) and the element.
TUpdate_Job Read_Update_Job(std::string_view text, const std::string& source_name);

// Reads and parses the job file at `path`.
TUpdate_Job Load_Update_Job(const std::string& path);

}  // namespace lantrov::update
