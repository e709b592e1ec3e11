#pragma once

#include <string>
#include <string_view>

namespace lantrov::app {

// The maker's web host and update server are build settings
// (cmake -DLANTROV_WEB_HOST=... -DLANTROV_UPDATE_SERVER=...); only the paths are fixed.
std::string_view Web_Host();
std::string_view Update_Server();

// False while the build carries the placeholder host, whose pages do not exist.
bool Web_Host_Configured();

// The web host as the windows show it: without its "http://" or "https://".
std::string Web_Host_Caption();

// The download page, anchored at the device order code.
std::string Download_Page_Url();

// The home page, asked for from this software.
std::string Home_Page_Url();

// The version query of this software on `server` ("http://host[:port]").
std::string Version_Query_Url(std::string_view server);

}  // namespace lantrov::app
