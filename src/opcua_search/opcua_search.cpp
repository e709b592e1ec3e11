// The C interface of libOPC_UA_Search: one browse at a time, its results
// kept until the next browse so the caller may read the texts later. A
// watched browse may run on another thread than the one that watches it.
#include "opcua_search/opcua_search_api.h"
#include "opcua_search/ua_discover.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#define LANTROV_EXPORT __attribute__((visibility("default")))

namespace {

using namespace lantrov::opcua_search;

// One variable as handed out: its record and the texts the record points to.
struct Kept_Variable {
    opcua_structure record{};
    std::string stringname;
    std::string byte_string;
    std::string display_name;
};

std::mutex kept_mutex;
std::vector<Kept_Variable> kept;

Kept_Variable Keep(const TFound_Variable& found)
{
    Kept_Variable kept_variable;
    opcua_structure& r = kept_variable.record;
    const TNode_Id& id = found.node_id;
    r.nameSpaceIndex = id.ns;
    switch (id.kind) {
    case TId_Kind::Numeric:
        r.identifierType = 0;
        r.numeric = id.numeric;
        break;
    case TId_Kind::String:
        r.identifierType = 3;
        kept_variable.stringname = id.text;
        break;
    case TId_Kind::Guid:
        r.identifierType = 4;
        r.guide1 = id.guid.data1;
        r.guide2 = id.guid.data2;
        r.guide3 = id.guid.data3;
        std::memcpy(r.guide4, id.guid.data4.data(), sizeof r.guide4);
        break;
    case TId_Kind::Byte_String:
        r.identifierType = 5;
        kept_variable.byte_string = id.text;
        break;
    }
    kept_variable.display_name = found.display_name;
    r.dataType = found.data_type;
    r.accessLevel = found.access_level;
    return kept_variable;
}

// Points each record at its own texts, once the list no longer moves.
void Point_At_Texts(std::vector<Kept_Variable>& list)
{
    for (Kept_Variable& v : list) {
        v.record.stringname = v.stringname.c_str();
        v.record.stringLength = static_cast<uint32_t>(v.stringname.size());
        v.record.byteString = v.byte_string.c_str();
        v.record.byteStringLength = static_cast<uint32_t>(v.byte_string.size());
        v.record.displayName = v.display_name.c_str();
        v.record.displayNameLength = static_cast<uint32_t>(v.display_name.size());
    }
}

}  // namespace

extern "C" LANTROV_EXPORT int32_t opcua_client_begin_watched(opcua_server_to_discover server, opcua_browse_watch* watch)
{
    try {
        std::lock_guard lock(kept_mutex);
        kept.clear();
        TBrowse_Watch browse_watch;
        if (watch != nullptr) {
            browse_watch.found = [watch](std::size_t found) {
                std::atomic_ref(watch->found).store(static_cast<int32_t>(std::min<std::size_t>(found, INT32_MAX)));
            };
            browse_watch.cancelled = [watch] { return std::atomic_ref(watch->cancel).load() != 0; };
        }
        const TDiscovery discovery = Discover(server, std::chrono::seconds(120), browse_watch, Pki_Setup(Default_Pki_Root()));
        std::vector<Kept_Variable> list;
        list.reserve(discovery.variables.size());
        for (const TFound_Variable& found : discovery.variables) list.push_back(Keep(found));
        Point_At_Texts(list);
        kept = std::move(list);
        const int32_t count = static_cast<int32_t>(std::min<std::size_t>(kept.size(), INT32_MAX));
        if (watch != nullptr) std::atomic_ref(watch->found).store(count);
        return count;
    } catch (...) {
        return 0;
    }
}

extern "C" LANTROV_EXPORT int32_t opcua_client_begin(opcua_server_to_discover server)
{
    return opcua_client_begin_watched(server, nullptr);
}

extern "C" LANTROV_EXPORT int32_t opcua_return_variable(opcua_structure* record, int32_t index)
{
    std::lock_guard lock(kept_mutex);
    if (record == nullptr || index < 0 || static_cast<std::size_t>(index) >= kept.size()) return -1;
    *record = kept[static_cast<std::size_t>(index)].record;
    return 0;
}
