#pragma once

#include "opcua_search/opcua_search_api.h"

#include <cstdint>
#include <string>

namespace lantrov::opcua {

// The browsing library's file, looked for in the program's own folder.
inline constexpr const char* Search_Library_File = "libOPC_UA_Search.so";

// The browsing library, bound at run time so that the rest of the program
// works without it. Once bound it stays loaded for the life of the process:
// a browse that was abandoned may still be running inside it.
class TSearch_Library {
public:
    // Binds the library at `path`; never throws. When the file is missing,
    // is no library, or lacks one of the two required functions, nothing is
    // bound and Problem() says why.
    explicit TSearch_Library(const std::string& path);
    TSearch_Library(const TSearch_Library&) = delete;
    TSearch_Library& operator=(const TSearch_Library&) = delete;

    bool Loaded() const { return begin_ != nullptr; }
    const std::string& Problem() const { return problem_; }
    const std::string& Path() const { return path_; }

    // True when the library reports progress and can be cancelled.
    bool Can_Watch() const { return begin_watched_ != nullptr; }

    // opcua_client_begin, or its watched form when the library has one and
    // `watch` is given; 0 when nothing is bound.
    std::int32_t Begin(const opcua_server_to_discover& server, opcua_browse_watch* watch = nullptr) const;

    // opcua_return_variable; -1 when nothing is bound.
    std::int32_t Return_Variable(opcua_structure* record, std::int32_t index) const;

private:
    using Begin_Function = std::int32_t (*)(opcua_server_to_discover);
    using Begin_Watched_Function = std::int32_t (*)(opcua_server_to_discover, opcua_browse_watch*);
    using Return_Function = std::int32_t (*)(opcua_structure*, std::int32_t);

    std::string path_;
    std::string problem_;
    Begin_Function begin_ = nullptr;
    Begin_Watched_Function begin_watched_ = nullptr;
    Return_Function return_variable_ = nullptr;
};

// The library file beside the running program.
std::string Search_Library_Path();

}  // namespace lantrov::opcua
