// The compiler's fast reader of OPC_UA_Client.xml: files in the form the
// editor writes are read straight from the text, without building a document.
#include "image/opcua_client_reader.h"

#include "common/error.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>

namespace lantrov::image::client_reader {

namespace {

enum : std::uint8_t { Space = 1, Name_Start = 2, Name_Char = 4, Plain_Value = 8 };

constexpr std::array<std::uint8_t, 256> Make_Classes()
{
    std::array<std::uint8_t, 256> classes{};
    for (int c = 0x20; c < 256; ++c) {
        if (c != '<' && c != '&' && c != '"' && c != '\'') classes[c] |= Plain_Value;
    }
    for (const char c : {' ', '\t', '\n', '\r'}) classes[static_cast<unsigned char>(c)] |= Space;
    for (int c = 'A'; c <= 'Z'; ++c) classes[c] |= Name_Start | Name_Char;
    for (int c = 'a'; c <= 'z'; ++c) classes[c] |= Name_Start | Name_Char;
    for (const char c : {'_', ':'}) classes[static_cast<unsigned char>(c)] |= Name_Start | Name_Char;
    for (int c = '0'; c <= '9'; ++c) classes[c] |= Name_Char;
    for (const char c : {'-', '.'}) classes[static_cast<unsigned char>(c)] |= Name_Char;
    return classes;
}
constexpr std::array<std::uint8_t, 256> Classes = Make_Classes();

bool Is_Xml_Char(std::uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

char* Append_Utf8(char* out, std::uint32_t c)
{
    const auto put = [&](std::uint32_t byte) { *out++ = static_cast<char>(byte); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6));
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | (c >> 18));
        put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
    return out;
}

// Reads the file in the form the editor writes it, in one pass over the text
// and without building a document: UTF-8 elements and attributes with
// ASCII names, blanks between tags, the five named entities and character
// references in values. Anything else (a declaration, a comment, text, a
// literal tab or line break in a value) and every fault give up, and the
// caller reads the file through the full parser instead. What this reader
// accepts is well-formed XML and it reads it as the parser does.
//
// The zero byte that ends a std::string stops every scan: no character class
// holds it and no expected character is zero, so the scans need no bounds
// checks, and a zero byte inside the text gives up like any other fault.
class Editor_Form_Reader {
public:
    Editor_Form_Reader(const std::string& text, const std::string& file)
        : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()), where_{file}
    {
    }

    // The servers, or nothing when the text needs the full parser.
    std::optional<std::vector<TOPC_UA_Server>> Read()
    {
        try {
            Skip_Spaces();
            Start_Tag();
            while (!open_.empty()) {
                Skip_Spaces();
                if (*p_ != '<') Give_Up();
                if (p_ + 1 < end_ && p_[1] == '/') {
                    End_Tag();
                } else {
                    Start_Tag();
                }
            }
            Skip_Spaces();
            if (p_ != end_ || !list_seen_) Give_Up();
            return std::move(servers_);
        } catch (const Give_Up_Reading&) {
            return std::nullopt;
        } catch (const Error&) {
            // The full reader reports faults in its own order.
            return std::nullopt;
        }
    }

private:
    struct Give_Up_Reading {};

    // What an element is to this reader, given by its parent and its name.
    enum class Role { Ignored, Client, Server_List, Server, Variables, Read_List, Write_List };

    struct Open_Element {
        std::string_view name;
        Role role;
    };

    [[noreturn]] static void Give_Up() { throw Give_Up_Reading{}; }

    static std::uint8_t Class_Of(char c) { return Classes[static_cast<unsigned char>(c)]; }
    std::uint8_t Class() const { return Class_Of(*p_); }

    bool Skip_Spaces()
    {
        const char* start = p_;
        while ((Class() & Space) != 0) ++p_;
        return p_ != start;
    }

    void Expect(char c)
    {
        if (*p_ != c) Give_Up();
        ++p_;
    }

    std::string_view Name()
    {
        if ((Class() & Name_Start) == 0) Give_Up();
        const char* start = p_++;
        while ((Class() & Name_Char) != 0) ++p_;
        return {start, static_cast<std::size_t>(p_ - start)};
    }

    // True when the name at p_ is `name`.
    bool At_Name(std::string_view name) const
    {
        return static_cast<std::size_t>(end_ - p_) >= name.size() && Same_Text({p_, name.size()}, name) &&
               (Class_Of(p_[name.size()]) & Name_Char) == 0;
    }

    void Equals()
    {
        Skip_Spaces();
        Expect('=');
        Skip_Spaces();
    }

    // An attribute value without its quotes; values with references are
    // decoded into the arena.
    std::string_view Value()
    {
        if (*p_ != '"' && *p_ != '\'') Give_Up();
        const char quote = *p_++;
        const char* start = p_;
        for (;;) {
            while ((Class() & Plain_Value) != 0) ++p_;
            if (*p_ == quote) {
                const std::string_view value(start, static_cast<std::size_t>(p_ - start));
                ++p_;
                return value;
            }
            if (*p_ == '&') return Decoded_Value(start, quote);
            if (*p_ != '"' && *p_ != '\'') Give_Up();
            ++p_;
        }
    }

    std::string_view Decoded_Value(const char* start, char quote)
    {
        // A decoded value is never longer than its text, so the arena never
        // needs more than the whole text.
        if (!arena_) arena_ = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(end_ - begin_));
        char* const value = arena_.get() + arena_used_;
        char* out = std::copy(start, p_, value);
        for (;;) {
            const char c = *p_;
            if (c == quote) break;
            if (c == '&') {
                out = Reference(out);
            } else if ((Class() & Plain_Value) != 0 || c == '"' || c == '\'') {
                *out++ = c;
                ++p_;
            } else {
                Give_Up();
            }
        }
        ++p_;
        const auto size = static_cast<std::size_t>(out - value);
        arena_used_ += size;
        return {value, size};
    }

    // One entity or character reference at p_, decoded to `out`.
    char* Reference(char* out)
    {
        constexpr std::size_t Longest = 12;  // "&#x0010FFFF;"
        const std::size_t window = std::min(Longest, static_cast<std::size_t>(end_ - p_));
        const auto* semicolon = static_cast<const char*>(std::memchr(p_, ';', window));
        if (semicolon == nullptr) Give_Up();
        const std::string_view name(p_ + 1, static_cast<std::size_t>(semicolon - p_ - 1));
        p_ = semicolon + 1;

        static constexpr std::pair<std::string_view, char> Entities[] = {
            {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
        for (const auto& [entity, c] : Entities) {
            if (name == entity) {
                *out++ = c;
                return out;
            }
        }
        if (name.size() < 2 || name[0] != '#') Give_Up();
        const bool hexadecimal = name[1] == 'x';
        const std::string_view digits = name.substr(hexadecimal ? 2 : 1);
        if (digits.empty()) Give_Up();
        std::uint32_t code = 0;
        for (const char d : digits) {
            std::uint32_t digit = 0;
            if (d >= '0' && d <= '9') {
                digit = static_cast<std::uint32_t>(d - '0');
            } else if (hexadecimal && d >= 'a' && d <= 'f') {
                digit = static_cast<std::uint32_t>(d - 'a' + 10);
            } else if (hexadecimal && d >= 'A' && d <= 'F') {
                digit = static_cast<std::uint32_t>(d - 'A' + 10);
            } else {
                Give_Up();
            }
            code = code * (hexadecimal ? 16 : 10) + digit;  // at most nine digits: no overflow
        }
        if (!Is_Xml_Char(code)) Give_Up();
        return Append_Utf8(out, code);
    }

    // Moves to the next attribute of the start tag; false at its end ("/" or ">").
    bool Next_Attribute()
    {
        const bool spaced = Skip_Spaces();
        if (*p_ == '/' || *p_ == '>') return false;
        if (!spaced) Give_Up();
        return true;
    }

    void Skip_Attributes()
    {
        while (Next_Attribute()) {
            Name();
            Equals();
            Value();
        }
    }

    template <std::size_t N>
    Attribute_Values<N> Attributes_Of_Tag(const std::array<opcua::TClient_Attribute, N>& table)
    {
        Attribute_Values<N> attributes(table);
        while (Next_Attribute()) {
            const std::string_view expected = attributes.Expected_Name();
            if (At_Name(expected)) {
                p_ += expected.size();
                Equals();
                attributes.Offer_Expected(Value());
            } else {
                const std::string_view name = Name();
                Equals();
                attributes.Offer(name, Value());
            }
        }
        return attributes;
    }

    // A start tag at p_: gives the element its role and reads what that role needs.
    void Start_Tag()
    {
        Expect('<');
        const std::string_view name = Name();
        const Role parent = open_.empty() ? Role::Ignored : open_.back().role;
        Role role = Role::Ignored;

        if (open_.empty()) {
            if (name != opcua::Client_Element) Give_Up();
            role = Role::Client;
            Skip_Attributes();
        } else if (parent == Role::Server_List) {
            ++where_.server;
            const Server_Values attributes = Attributes_Of_Tag(opcua::Server_Attributes);
            if (attributes.Is_Set(opcua::S_Enable)) {
                role = Role::Server;
                server_ = Read_Server_Fields(attributes, where_);
                variables_seen_ = read_seen_ = write_seen_ = false;
                write_.clear();
            }
        } else if (parent == Role::Read_List || parent == Role::Write_List) {
            const bool is_read = parent == Role::Read_List;
            Where where = where_;
            where.list = is_read ? "read" : "write";
            where.variable = ++(is_read ? read_count_ : write_count_);
            const Var_Values attributes = Attributes_Of_Tag(opcua::Var_Attributes);
            if (attributes.Is_Set(opcua::V_Enable)) {
                // Read variables go straight into the server; write variables follow them at its end.
                (is_read ? server_.requests : write_).push_back(Read_Variable(attributes, is_read, types_, where));
            }
        } else {
            role = Child_Role(parent, name);
            Skip_Attributes();
        }

        if (*p_ == '/') {
            ++p_;
            Expect('>');
            Close(role);
        } else {
            ++p_;
            open_.push_back({name, role});
        }
    }

    // The role of a structure element; only the first of each name counts.
    Role Child_Role(Role parent, std::string_view name)
    {
        const auto first = [&](bool& seen) {
            const bool is_first = !seen;
            seen = true;
            return is_first;
        };
        if (parent == Role::Client && name == opcua::Server_List_Element && first(list_seen_)) return Role::Server_List;
        if (parent == Role::Server && name == opcua::Variables_Element && first(variables_seen_)) return Role::Variables;
        if (parent == Role::Variables && name == opcua::Read_List_Element && first(read_seen_)) {
            read_count_ = 0;
            return Role::Read_List;
        }
        if (parent == Role::Variables && name == opcua::Write_List_Element && first(write_seen_)) {
            write_count_ = 0;
            return Role::Write_List;
        }
        return Role::Ignored;
    }

    void End_Tag()
    {
        p_ += 2;
        if (Name() != open_.back().name) Give_Up();
        Skip_Spaces();
        Expect('>');
        const Role role = open_.back().role;
        open_.pop_back();
        Close(role);
    }

    // An enabled server is complete at its end, where its write variables follow its read variables.
    void Close(Role role)
    {
        if (role != Role::Server) return;
        if (!variables_seen_ || !read_seen_ || !write_seen_) Give_Up();
        server_.requests.insert(server_.requests.end(), std::make_move_iterator(write_.begin()),
                                std::make_move_iterator(write_.end()));
        write_.clear();
        servers_.push_back(std::move(server_));
    }

    const char* begin_;
    const char* p_;
    const char* end_;
    Where where_;
    std::vector<Open_Element> open_;
    std::unique_ptr<char[]> arena_;
    std::size_t arena_used_ = 0;

    std::vector<TOPC_UA_Server> servers_;
    bool list_seen_ = false;
    // The enabled server being read.
    TOPC_UA_Server server_;
    bool variables_seen_ = false;
    bool read_seen_ = false;
    bool write_seen_ = false;
    std::size_t read_count_ = 0;
    std::size_t write_count_ = 0;
    std::vector<TOPC_UA_Var> write_;
    Type_Codes types_;
};

}  // namespace

std::optional<std::vector<TOPC_UA_Server>> Read_Editor_Form(const std::string& text, const std::string& file)
{
    return Editor_Form_Reader(text, file).Read();
}

}  // namespace lantrov::image::client_reader
