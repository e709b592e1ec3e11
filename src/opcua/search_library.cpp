/*
 * Loads the browsing library at run time and looks up its entries. If loading or either lookup
 * fails, the reason is kept in problem_ and the entry pointers stay unset, so Begin answers 0 and
 * Return_Variable answers -1 without calling anything. The watched Begin entry is optional.
 */
#include "opcua/search_library.h"

#include "common/paths.h"

#include <dlfcn.h>

namespace lantrov::opcua {

namespace {

std::string Last_Loader_Error()
{
    const char* text = ::dlerror();
    // dlerror gives null when no error is pending.
    return text ? std::string(text) : std::string("unknown reason");
}

}  // namespace

TSearch_Library::TSearch_Library(const std::string& path) : path_(path)
{
    ::dlerror();
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here and not in the
    // middle of a browse. RTLD_LOCAL keeps the library's symbols out of later lookups.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        problem_ = Last_Loader_Error();
        return;
    }
    auto begin = reinterpret_cast<Begin_Function>(::dlsym(handle, "opcua_client_begin"));
    auto return_variable = reinterpret_cast<Return_Function>(::dlsym(handle, "opcua_return_variable"));
    if (begin == nullptr || return_variable == nullptr) {
        problem_ = path + ": the functions opcua_client_begin and opcua_return_variable are not both there";
        ::dlclose(handle);
        return;
    }
    // The handle is never closed: see the class comment.
    begin_ = begin;
    return_variable_ = return_variable;
    begin_watched_ = reinterpret_cast<Begin_Watched_Function>(::dlsym(handle, "opcua_client_begin_watched"));
}

std::int32_t TSearch_Library::Begin(const opcua_server_to_discover& server, opcua_browse_watch* watch) const
{
    // The watched entry is used only when there is a watch to report through.
    if (begin_watched_ != nullptr && watch != nullptr) return begin_watched_(server, watch);
    if (begin_ == nullptr) return 0;
    return begin_(server);
}

std::int32_t TSearch_Library::Return_Variable(opcua_structure* record, std::int32_t index) const
{
    if (return_variable_ == nullptr) return -1;
    return return_variable_(record, index);
}

std::string Search_Library_Path()
{
    return Join_Path(Executable_Dir(), Search_Library_File);
}

}  // namespace lantrov::opcua
