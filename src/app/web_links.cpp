#include "app/web_links.h"

#include "app/build_identity.h"

namespace lantrov::app {

std::string_view Web_Host()
{
    return LANTROV_WEB_HOST;
}

std::string_view Update_Server()
{
    return LANTROV_UPDATE_SERVER;
}

bool Web_Host_Configured()
{
    return LANTROV_WEB_HOST_CONFIGURED;
}

std::string Web_Host_Caption()
{
    std::string_view host = Web_Host();
    for (std::string_view scheme : {"https://", "http://"}) {
        if (host.starts_with(scheme)) host.remove_prefix(scheme.size());
    }
    return std::string(host);
}

std::string Download_Page_Url()
{
    return std::string(Web_Host()) + "/Home/download/download.asp#" + Device_Order_Code;
}

std::string Home_Page_Url()
{
    return std::string(Web_Host()) + "/HOME/default.asp?frompg=" + Software_Code;
}

std::string Version_Query_Url(std::string_view server)
{
    return std::string(server) + "/home/download/GetversionSW.asp?nomesw=" + Software_Code;
}

}  // namespace lantrov::app
