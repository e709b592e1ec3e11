#include "opcua/enumerations.h"

#include "common/text.h"

#include <span>

namespace lantrov::opcua {

namespace {

struct Entry {
    std::int32_t code;
    const char* name;
};

// One enumeration: its entries in code order and its two fallbacks.
struct Enumeration {
    std::span<const Entry> entries;
    const char* name_fallback;
    std::int32_t code_fallback;
    bool upper_cased;  // compare names after ASCII upper-casing
};

constexpr Entry Authorizations[] = {{0, "Anonymous"}, {1, "Username and Password"}, {2, "Certificate"}};
constexpr Entry Security_Types[] = {{0, "None"}, {1, "Sign"}, {2, "Sign and Encrypt"}};
constexpr Entry Security_Policies[] = {
    {0, "None"},      {1, "Basic 128 RSA 15"},         {2, "Basic 256"},
    {3, "Basic 256 SHA 256"}, {4, "AES 128 SHA 256 RSA OAEP"}, {5, "AES 256 SHA 256 RSA PSS"},
};
constexpr Entry Node_Types[] = {{0, "Numeric"}, {3, "String"}, {4, "Guid"}, {5, "ByteString"}};

constexpr Enumeration Authorization{Authorizations, "Certificate", 2, false};
constexpr Enumeration Security_Type{Security_Types, "Sign and Encrypt", 2, false};
constexpr Enumeration Security_Policy{Security_Policies, "AES 256 SHA 256 RSA PSS", 5, false};
constexpr Enumeration Node_Type{Node_Types, "", 0, true};

std::string Name_Of(const Enumeration& e, std::int32_t code)
{
    for (const Entry& entry : e.entries) {
        if (entry.code == code) return entry.name;
    }
    return e.name_fallback;
}

// The code of the first entry whose name matches, or -1.
std::int32_t Find(const Enumeration& e, std::string_view name)
{
    for (const Entry& entry : e.entries) {
        if (e.upper_cased ? Equal_Upper_Ascii(entry.name, name) : name == entry.name) return entry.code;
    }
    return -1;
}

std::int32_t Code_Of(const Enumeration& e, std::string_view name)
{
    const std::int32_t code = Find(e, name);
    return code >= 0 ? code : e.code_fallback;
}

}  // namespace

std::string Auth_Name(std::int32_t code) { return Name_Of(Authorization, code); }
std::int32_t Auth_Code(std::string_view name) { return Code_Of(Authorization, name); }
std::string Sec_Type_Name(std::int32_t code) { return Name_Of(Security_Type, code); }
std::int32_t Sec_Type_Code(std::string_view name) { return Code_Of(Security_Type, name); }
std::string Sec_Policy_Name(std::int32_t code) { return Name_Of(Security_Policy, code); }
std::int32_t Sec_Policy_Code(std::string_view name) { return Code_Of(Security_Policy, name); }
std::string Node_Type_Name(std::int32_t code) { return Name_Of(Node_Type, code); }
std::int32_t Node_Type_Code(std::string_view name) { return Code_Of(Node_Type, name); }

}  // namespace lantrov::opcua
