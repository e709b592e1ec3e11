#pragma once

namespace lantrov::app {

// The one device model this program is built for.
inline constexpr const char* Software_Code = "SWQ7R41";
inline constexpr const char* Device_Description = "OCP UA Client / Modbus Slave - Converter";
inline constexpr const char* Main_Window_Title =
    "Tarvello - Configurator SWQ7R41 - OCP UA Client / Modbus Slave ";
inline constexpr const char* Software_Version = "1.001";
inline constexpr const char* Manual_Code = "MNQ7R41";
inline constexpr const char* Device_Order_Code = "HDQ7R41";

}  // namespace lantrov::app
