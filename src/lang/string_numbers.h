#pragma once

// The numbers of the string table's texts, named after the control or message
// that shows them, one namespace a window. Windows look their texts up by
// these names only, so a window can be read against its list of texts.
namespace lantrov::lang::str {

// ---- main window, new and open dialogs, options dialog

// A label's text is named after the label, a button's after the button and
// its part (caption or hint), a message after what it says.
namespace main_window {
inline constexpr int L_Begin = 0;
inline constexpr int L_Step_1 = 1;  // L_Step_k shows L_Step_1 + k - 1, k from 1 to 8
inline constexpr int L_Name_Conf_None = 9;
inline constexpr int L_Name_Conf_L2_None = 10;
inline constexpr int L_Name_Conf_Open = 11;  // followed by the project's name in L_Name_Conf_L2
inline constexpr int Btn_Info_Hint = 12;
inline constexpr int Btn_Opz_Hint = 13;
inline constexpr int Btn_Close_Hint = 14;
inline constexpr int Btn_New_Caption = 15;
inline constexpr int Btn_Open_Caption = 16;
inline constexpr int Btn_CreateBin_Caption = 17;
inline constexpr int Project_Not_Valid = 18;
inline constexpr int LL_Update = 19;
inline constexpr int Btn_Prm_Gen_Caption = 20;
inline constexpr int Btn_OPC_UA_Client_Access_Caption = 21;
inline constexpr int Btn_New_Hint = 22;
inline constexpr int Btn_Open_Hint = 23;
inline constexpr int Btn_Prm_Gen_Hint = 24;
inline constexpr int Btn_OPC_UA_Client_Access_Hint = 25;
inline constexpr int Btn_CreateBin_Hint = 26;
}  // namespace main_window

namespace new_project {
inline constexpr int Window_Caption = 100;
inline constexpr int L_SW_Desc = 101;
inline constexpr int Label1 = 102;
inline constexpr int Btn_OK_Caption = 103;
inline constexpr int Btn_Cancel_Caption = 104;
// The refusals of a name, in the order they are tested: Name_Empty,
// Name_Already_Exists, then Name_Not_Valid when the folder cannot be made.
inline constexpr int Name_Not_Valid = 105;
inline constexpr int Name_Already_Exists = 106;
inline constexpr int Name_Empty = 107;
inline constexpr int E_New_Proj_Hint = 108;
inline constexpr int Btn_OK_Hint = 109;
inline constexpr int Btn_Cancel_Hint = 110;
}  // namespace new_project

namespace open_conf {
inline constexpr int Window_Caption = 200;
inline constexpr int L_SW_Desc = 201;
inline constexpr int Label1 = 202;
inline constexpr int Btn_OK_Caption = 203;
inline constexpr int Btn_Cancel_Caption = 204;
inline constexpr int ListBox1_Hint = 205;
inline constexpr int Btn_OK_Hint = 206;
inline constexpr int Btn_Cancel_Hint = 207;
}  // namespace open_conf

namespace soft_options {
inline constexpr int Window_Caption = 300;
inline constexpr int L_SW_Desc = 301;
inline constexpr int TS_Language = 302;
inline constexpr int TS_Con_Options = 303;
inline constexpr int L_Sel_Lang = 304;       // followed by the language in use
inline constexpr int L_Page_Lang_Page = 305;  // "Page " n " / " pages
inline constexpr int L_Page_Lang_Of = 306;
inline constexpr int Btn_Prev_Caption = 307;
inline constexpr int Btn_Next_Caption = 308;
inline constexpr int CB_En_Con = 309;
inline constexpr int CB_Update = 310;
inline constexpr int Btn_Check_Update_Caption = 311;
inline constexpr int Btn_OK_Caption = 312;
inline constexpr int Btn_Cancel_Caption = 313;
inline constexpr int LL_Check_Update_Newer = 314;
inline constexpr int LL_Check_Update_None = 315;
// The question "from " old " to " new "?" before a language change.
inline constexpr int Change_Language_From = 316;
inline constexpr int Change_Language_To = 317;
inline constexpr int Change_Language_End = 318;
inline constexpr int TS_Soft_Settings = 319;
inline constexpr int CB_Soft_Set_Jump_Table = 320;
inline constexpr int CB_DoubleClick_Auto_Size = 321;
}  // namespace soft_options

// ---- communication parameter window
namespace par_gen {
inline constexpr int Window_Caption = 400;
inline constexpr int L_SW_Desc = 401;
inline constexpr int Btn_OK_Caption = 402;
inline constexpr int Btn_Cancel_Caption = 403;
inline constexpr int Btn_OK_Hint = 404;
inline constexpr int Btn_Cancel_Hint = 405;

// Section headers, taken once at creation behind their numbers "1. " to "4. ".
inline constexpr int CP_Ethernet_Connection = 3303;
inline constexpr int CP_OPC_UA_Client = 406;
inline constexpr int CP_Modbus_Slave = 433;
inline constexpr int CP_NTP = 718;

// A label names its field; a hint is the field's tooltip. The hints of four
// octet fields are consecutive, starting with the first octet's.
inline constexpr int L_EthConn_Device_Name = 3304;
inline constexpr int E_EthConn_Device_Name_Hint = 3305;
inline constexpr int CB_EthConn_En_DHCP_Cable = 3306;
inline constexpr int CB_EthConn_En_DHCP_Cable_Hint = 3307;
inline constexpr int CB_EthConn_En_DHCP_WiFi = 3308;
inline constexpr int CB_EthConn_En_DHCP_WiFi_Hint = 3309;
inline constexpr int CB_EthConn_Enable_DNS = 3310;
inline constexpr int CB_EthConn_Enable_DNS_Hint = 3311;
inline constexpr int L_EthConn_Primary_DNS = 3312;
inline constexpr int E_EthConn_Pri_DNS_IP1_Hint = 3313;
inline constexpr int L_EthConn_Secondary_DNS = 3317;
inline constexpr int E_EthConn_Sec_DNS_IP1_Hint = 3318;

inline constexpr int L_OPC_UA_Client_IP = 407;
inline constexpr int E_OPC_UA_Client_IP1_Hint = 408;
inline constexpr int L_OPC_UA_Client_SM = 412;
inline constexpr int E_OPC_UA_Client_SM1_Hint = 413;
inline constexpr int CB_OPC_UA_Client_En_GAT = 417;
inline constexpr int CB_OPC_UA_Client_En_GAT_Hint = 418;
inline constexpr int E_OPC_UA_Client_GAT1_Hint = 419;

inline constexpr int L_ModbusSlave_Serial = 434;
inline constexpr int CB_ModbusSlave_Serial_Hint = 435;
inline constexpr int L_ModbusSlave_Baudrate = 436;
inline constexpr int CB_ModbusSlave_Baudrate_Hint = 437;
inline constexpr int L_ModbusSlave_Parity = 438;
inline constexpr int CB_ModbusSlave_Parity_Hint = 439;
inline constexpr int L_ModbusSlave_StopBits = 440;
inline constexpr int CB_ModbusSlave_StopBits_Hint = 441;
inline constexpr int L_ModbusSlave_IDDevice = 442;
inline constexpr int E_ModbusSlave_IDDevice_Hint = 443;
inline constexpr int CB_ModbusSlave_ReadInput = 444;
inline constexpr int CB_ModbusSlave_ReadInput_Hint = 445;

inline constexpr int L_NTP_Server_URL = 719;
inline constexpr int E_NTP_Server_URL_Hint = 720;
inline constexpr int L_NTP_Poll_Time = 721;
inline constexpr int E_NTP_Poll_Time_Hint = 722;
// Texts of our own, kept at the top of the reserve so that added blocks never meet them.
inline constexpr int L_ParGen_Unreadable = 3590;
inline constexpr int Replace_Unreadable_Question = 3591;
}  // namespace par_gen

// The server dialog, TFOPC_UA_Add_Server.
namespace server_dialog {
inline constexpr int Window_Caption_Add = 1400;
inline constexpr int L_SW_Desc_Add = 1401;
inline constexpr int Window_Caption_Modify = 1402;
inline constexpr int L_SW_Desc_Modify = 1403;
// Each control's caption or label, then its hint.
inline constexpr int CB_OPC_UA_Server_Enable = 1404;
inline constexpr int CB_OPC_UA_Server_Enable_Hint = 1405;
inline constexpr int L_Server_Add = 1406;
inline constexpr int E_Server_Add_Hint = 1407;
inline constexpr int L_Auth = 1408;
inline constexpr int CB_Auth_Hint = 1409;
inline constexpr int L_User = 1410;
inline constexpr int E_User_Hint = 1411;
inline constexpr int L_Pass = 1412;
inline constexpr int E_Pass_Hint = 1413;
inline constexpr int L_Certificate = 1414;
inline constexpr int RE_Certificate_Hint = 1415;
inline constexpr int L_Priv_Key = 1416;
inline constexpr int RE_Priv_Key_Hint = 1417;
inline constexpr int L_Sec_Type = 1418;
inline constexpr int CB_Sec_Type_Hint = 1419;
inline constexpr int L_Sec_Policy = 1420;
inline constexpr int CB_Sec_Policy_Hint = 1421;
inline constexpr int L_Mnemonic = 1422;
inline constexpr int E_Mnemonic_Hint = 1423;
inline constexpr int Btn_OK_Caption = 1424;
inline constexpr int Btn_OK_Hint = 1425;
inline constexpr int Btn_Cancel_Caption = 1426;
inline constexpr int Btn_Cancel_Hint = 1427;
// Messages of Controlla_Dati.
inline constexpr int Address_Empty = 1428;
inline constexpr int Username_Empty = 1429;
inline constexpr int Password_Empty = 1430;
inline constexpr int Certificate_Empty = 1431;
inline constexpr int Private_Key_Empty = 1432;
}  // namespace server_dialog

// The read and write variable tables of the client access editor and the
// row operations every table shares. R_ names the read table's texts, W_ the
// write table's; a header is named after its column, a hint after the column
// it explains.
namespace variable_tables {
inline constexpr int Row_Already_Used = 1100;
inline constexpr int Copy_Values_Wrong = 1101;
inline constexpr int Copy_Row_First = 1102;

inline constexpr int R_N = 1245;
inline constexpr int R_Enable = 1246;
inline constexpr int R_Display_Name = 1247;
inline constexpr int R_Node_Type = 1248;
inline constexpr int R_Node_ID = 1249;
inline constexpr int R_Var_Type = 1250;
inline constexpr int R_Name_Space_Index = 1251;
inline constexpr int R_Time = 1252;
inline constexpr int R_Position = 1253;
inline constexpr int R_Mnemonic = 1254;
inline constexpr int R_Enable_Hint = 1255;
inline constexpr int R_Display_Name_Hint = 1256;
inline constexpr int R_Node_Type_Hint = 1257;
inline constexpr int R_Node_ID_Hint = 1258;
inline constexpr int R_Var_Type_Hint = 1259;
inline constexpr int R_Name_Space_Index_Hint = 1260;
inline constexpr int R_Time_Hint = 1261;
inline constexpr int R_Position_Hint = 1262;
inline constexpr int R_Mnemonic_Hint = 1263;
inline constexpr int R_Swap = 1305;
inline constexpr int R_Swap_Word = 1306;
inline constexpr int R_Swap_Hint = 1307;
inline constexpr int R_Swap_Word_Hint = 1308;
inline constexpr int R_Var_Array = 1313;
inline constexpr int R_Start = 1314;
inline constexpr int R_Length = 1315;
inline constexpr int R_Var_Array_Hint = 1316;
inline constexpr int R_Start_Hint = 1317;
inline constexpr int R_Length_Hint = 1318;
inline constexpr int R_Swap_All = 1325;
inline constexpr int R_Swap_All_Hint = 1326;
inline constexpr int R_StartBit = 1329;
inline constexpr int R_StartBit_Hint = 1330;

inline constexpr int W_N = 1264;
inline constexpr int W_Enable = 1265;
inline constexpr int W_Display_Name = 1266;
inline constexpr int W_Node_Type = 1267;
inline constexpr int W_Node_ID = 1268;
inline constexpr int W_Var_Type = 1269;
inline constexpr int W_Name_Space_Index = 1270;
inline constexpr int W_On_Change = 1271;
inline constexpr int W_On_CMD = 1272;
inline constexpr int W_On_Timer = 1273;
inline constexpr int W_Time = 1274;
inline constexpr int W_Position = 1275;
inline constexpr int W_Mnemonic = 1276;
inline constexpr int W_Enable_Hint = 1277;
inline constexpr int W_Display_Name_Hint = 1278;
inline constexpr int W_Node_Type_Hint = 1279;
inline constexpr int W_Node_ID_Hint = 1280;
inline constexpr int W_Var_Type_Hint = 1281;
inline constexpr int W_Name_Space_Index_Hint = 1282;
inline constexpr int W_On_CMD_Hint = 1283;
inline constexpr int W_On_Change_Hint = 1284;
inline constexpr int W_On_Timer_Hint = 1285;
inline constexpr int W_Time_Hint = 1286;
inline constexpr int W_Position_Hint = 1287;
inline constexpr int W_Mnemonic_Hint = 1288;
inline constexpr int W_Swap = 1309;
inline constexpr int W_Swap_Word = 1310;
inline constexpr int W_Swap_Hint = 1311;
inline constexpr int W_Swap_Word_Hint = 1312;
inline constexpr int W_Swap_All = 1327;
inline constexpr int W_Swap_All_Hint = 1328;
inline constexpr int W_StartBit = 1331;
inline constexpr int W_StartBit_Hint = 1332;
}  // namespace variable_tables

// The client access editor, TFOPC_UA_Client_Access.
namespace client_access {
inline constexpr int Window_Caption = 1200;
inline constexpr int L_SW_Desc = 1201;
inline constexpr int L_Server_List_Title = 1202;
// Each button's caption, then its hint.
inline constexpr int Btn_Add_Server_Caption = 1203;
inline constexpr int Btn_Modify_Server_Caption = 1204;
inline constexpr int Btn_Delete_Server_Caption = 1205;
inline constexpr int Btn_Scan_Server_Caption = 1206;
inline constexpr int Btn_Add_Server_Hint = 1207;
inline constexpr int Btn_Modify_Server_Hint = 1208;
inline constexpr int Btn_Delete_Server_Hint = 1209;
inline constexpr int Btn_Scan_Server_Hint = 1210;
// The server table: the headers of columns 0 to 10, then the hints of columns 1 to 10.
inline constexpr int Server_N = 1211;
inline constexpr int Server_Enable_Hint = 1222;
inline constexpr int L_Variables_List_Title = 1232;
inline constexpr int Btn_OK_Caption = 1233;
inline constexpr int Btn_Cancel_Caption = 1234;
inline constexpr int Btn_DelRow_Caption = 1235;
inline constexpr int Btn_InsRow_Caption = 1236;
inline constexpr int Btn_CopyRow_Caption = 1237;
inline constexpr int Btn_PasteRow_Caption = 1238;
inline constexpr int Btn_OK_Hint = 1239;
inline constexpr int Btn_Cancel_Hint = 1240;
inline constexpr int Btn_DelRow_Hint = 1241;
inline constexpr int Btn_InsRow_Hint = 1242;
inline constexpr int Btn_CopyRow_Hint = 1243;
inline constexpr int Btn_PasteRow_Hint = 1244;
inline constexpr int Delete_Server_Question = 1289;
inline constexpr int Delete_Row_Question = 1293;  // followed by the row number
inline constexpr int Auto_Position_Question = 1294;
// Texts of our own, below the communication parameters' at the top of the reserve:
// an OPC_UA_Client.xml read only in part.
inline constexpr int Partial_Load_Note = 3580;
inline constexpr int Replace_Partial_Question = 3581;
}  // namespace client_access

// The server browsing dialog and the Scan button of the client access editor.
namespace scan_server {
inline constexpr int Select_Server_First = 1290;
inline constexpr int Append_Read_Question = 1291;
inline constexpr int Append_Write_Question = 1292;
inline constexpr int Window_Caption = 1500;
inline constexpr int L_SW_Desc = 1501;
inline constexpr int Btn_OK_Caption = 1502;
inline constexpr int Btn_Cancel_Caption = 1503;
inline constexpr int Btn_SelectAllRead_Caption = 1504;
inline constexpr int Btn_ClearAllRead_Caption = 1505;
inline constexpr int Btn_OK_Hint = 1506;
inline constexpr int Btn_Cancel_Hint = 1507;
inline constexpr int Btn_SelectAllRead_Hint = 1508;
inline constexpr int Btn_ClearAllRead_Hint = 1509;
inline constexpr int Header_N = 1510;
inline constexpr int Header_Read = 1511;
inline constexpr int Header_Display_Name = 1512;
inline constexpr int Header_Node_Type = 1513;
inline constexpr int Header_Node_Identifier = 1514;
inline constexpr int Header_Data_Type = 1515;
inline constexpr int Header_Name_Space_Index = 1516;
inline constexpr int LWaiting = 1523;
inline constexpr int Header_Write = 1524;
inline constexpr int Btn_SelectAllWrite_Caption = 1526;
inline constexpr int Btn_ClearAllWrite_Caption = 1527;
inline constexpr int Btn_SelectAllWrite_Hint = 1528;
inline constexpr int Btn_ClearAllWrite_Hint = 1529;
// Texts of our own, below the client access editor's at the top of the reserve:
// the browsing library missing, the filter, progress, and what an import left out.
inline constexpr int Library_Missing = 3570;
inline constexpr int L_Filter = 3571;
inline constexpr int Filter_Hint = 3572;
inline constexpr int Progress = 3573;  // variables found, seconds
inline constexpr int Zero_Byte_Hint = 3574;
inline constexpr int Read_Import_Count = 3575;   // imported, did not fit
inline constexpr int Write_Import_Count = 3576;  // imported, did not fit
inline constexpr int Zero_Byte_Count = 3577;
}  // namespace scan_server

// The update window.
namespace boot {
inline constexpr int Window_Caption = 1002;
inline constexpr int L_SW_Desc = 1003;
inline constexpr int L_IP_Address = 1006;
inline constexpr int L_Update_Option = 1014;
inline constexpr int Option_Firmware_And_Configuration = 1015;  // the option list, in its order
inline constexpr int Option_Firmware = 1016;
inline constexpr int Option_Configuration = 1017;
inline constexpr int CB_Update_Option_Read_Back = 1018;
inline constexpr int Btn_Cancel_Caption = 1019;
inline constexpr int Btn_Update_Caption = 1020;
inline constexpr int E_IP1_Hint = 1021;  // E_IPk's hint is E_IP1_Hint + k - 1
inline constexpr int CB_Update_Options_Hint = 1032;
inline constexpr int CB_Update_Option_Read_Back_Hint = 1033;
inline constexpr int Btn_Cancel_Hint = 1034;
inline constexpr int Btn_Update_Hint = 1035;
inline constexpr int Device_Not_Found = 1036;
inline constexpr int Check_IP_Address = 1037;
}  // namespace boot

}  // namespace lantrov::lang::str
