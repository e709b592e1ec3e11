#pragma once

// The OPC UA binary encoding of the built-in types: value types, a writer and
// a bounds-checked reader. Everything is little-endian. The reader trusts no
// length: each one is checked against the bytes left before anything is
// allocated, and nesting (Variant, DataValue, DiagnosticInfo) is limited.

#include "opcua_search/ua_status.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace lantrov::opcua_search {

// Bytes that do not decode: truncated, a length beyond the buffer, an unknown
// encoding, nesting too deep.
class TDecode_Error : public TUa_Error {
public:
    explicit TDecode_Error(const std::string& reason)
        : TUa_Error(status::BadDecodingError, "Malformed OPC UA message: " + reason)
    {
    }
};

using TBytes = std::vector<std::uint8_t>;

// The built-in type identifiers as they appear in a Variant.
enum class TBuilt_In : std::uint8_t {
    Null = 0,
    Boolean = 1,
    SByte = 2,
    Byte = 3,
    Int16 = 4,
    UInt16 = 5,
    Int32 = 6,
    UInt32 = 7,
    Int64 = 8,
    UInt64 = 9,
    Float = 10,
    Double = 11,
    String = 12,
    DateTime = 13,
    Guid = 14,
    ByteString = 15,
    XmlElement = 16,
    NodeId = 17,
    ExpandedNodeId = 18,
    StatusCode = 19,
    QualifiedName = 20,
    LocalizedText = 21,
    ExtensionObject = 22,
    DataValue = 23,
    Variant = 24,
    DiagnosticInfo = 25,
};

struct TGuid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    auto operator<=>(const TGuid&) const = default;
};

enum class TId_Kind : std::uint8_t { Numeric, String, Guid, Byte_String };

// A NodeId. Only the field of `kind` is meaningful; the others stay empty,
// so that equal identifiers compare and hash equal.
struct TNode_Id {
    std::uint16_t ns = 0;
    TId_Kind kind = TId_Kind::Numeric;
    std::uint32_t numeric = 0;
    std::string text;  // String: UTF-8; Byte_String: the raw bytes
    TGuid guid{};

    static TNode_Id Numeric(std::uint32_t id, std::uint16_t ns = 0);
    static TNode_Id String(std::string_view id, std::uint16_t ns = 0);
    static TNode_Id Guid(const TGuid& id, std::uint16_t ns = 0);
    static TNode_Id Byte_String(std::string_view id, std::uint16_t ns = 0);

    bool Is_Null() const { return ns == 0 && kind == TId_Kind::Numeric && numeric == 0; }
    auto operator<=>(const TNode_Id&) const = default;
};

struct TNode_Id_Hash {
    std::size_t operator()(const TNode_Id& id) const noexcept;
};

// "i=85", "ns=2;s=Tank", "ns=3;g=...", "ns=4;b=<base64>": for messages and listings.
std::string Format_Node_Id(const TNode_Id& id);

struct TExpanded_Node_Id {
    TNode_Id node_id;
    std::string namespace_uri;  // empty when absent
    std::uint32_t server_index = 0;

    // True when it names a node of this server by namespace index.
    bool Is_Local() const { return namespace_uri.empty() && server_index == 0; }
    bool operator==(const TExpanded_Node_Id&) const = default;
};

struct TQualified_Name {
    std::uint16_t ns = 0;
    std::string name;
    bool operator==(const TQualified_Name&) const = default;
};

// An absent locale or text reads as empty and an empty one is not written.
struct TLocalized_Text {
    std::string locale;
    std::string text;
    bool operator==(const TLocalized_Text&) const = default;
};

// A structure the client does not interpret: its encoding id and raw body.
struct TExtension_Object {
    TNode_Id type_id;
    std::uint8_t encoding = 0;  // 0 no body, 1 binary body, 2 XML body
    std::string body;
    bool operator==(const TExtension_Object&) const = default;
};

// An owning pointer with value semantics, for members that would otherwise
// make a value hold itself, or make every Variant element large.
template <class T>
class TBox {
public:
    TBox() : p_(std::make_unique<T>()) {}
    TBox(T value) : p_(std::make_unique<T>(std::move(value))) {}
    TBox(const TBox& other) : p_(std::make_unique<T>(*other.p_)) {}
    TBox(TBox&&) noexcept = default;
    TBox& operator=(const TBox& other)
    {
        p_ = std::make_unique<T>(*other.p_);
        return *this;
    }
    TBox& operator=(TBox&&) noexcept = default;
    ~TBox() = default;

    const T& operator*() const { return *p_; }
    const T* operator->() const { return p_.get(); }
    T& operator*() { return *p_; }
    T* operator->() { return p_.get(); }
    bool operator==(const TBox& other) const { return *p_ == *other.p_; }

private:
    std::unique_ptr<T> p_;
};

struct TVariant;
struct TData_Value;

// One element of a Variant. The Variant's type says how it is encoded:
// signed integers and DateTime are held as int64_t, unsigned ones and
// StatusCode as uint64_t, Float and Double as double, String, ByteString,
// XmlElement and the unassigned ids 26..31 as bytes in a std::string.
// DiagnosticInfo is skipped and held as monostate.
using TScalar = std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string, TGuid,
                             TBox<TNode_Id>, TBox<TExpanded_Node_Id>, TBox<TQualified_Name>,
                             TBox<TLocalized_Text>, TBox<TExtension_Object>, TBox<TData_Value>, TBox<TVariant>>;

struct TVariant {
    TBuilt_In type = TBuilt_In::Null;
    bool is_array = false;
    std::vector<std::int32_t> dimensions;  // written only for two or more dimensions
    std::vector<TScalar> values;           // exactly one for a scalar, none for Null

    static TVariant Scalar_Of(TBuilt_In type, TScalar value);

    // The scalar value as T (looking through the boxes), or nullptr when
    // this is an array, Null, or holds another type.
    template <class T>
    const T* Scalar() const
    {
        if (is_array || values.size() != 1) return nullptr;
        if constexpr (std::is_same_v<T, TNode_Id> || std::is_same_v<T, TExpanded_Node_Id>
                      || std::is_same_v<T, TQualified_Name> || std::is_same_v<T, TLocalized_Text>
                      || std::is_same_v<T, TExtension_Object> || std::is_same_v<T, TData_Value>
                      || std::is_same_v<T, TVariant>) {
            const auto* box = std::get_if<TBox<T>>(&values.front());
            return box != nullptr ? &**box : nullptr;
        } else {
            return std::get_if<T>(&values.front());
        }
    }

    bool operator==(const TVariant&) const = default;
};

// A value with its quality and time stamps; every member is optional on the
// wire and stays absent here when it was absent there.
struct TData_Value {
    std::optional<TVariant> value;
    std::optional<std::uint32_t> status;
    std::optional<std::int64_t> source_timestamp;
    std::optional<std::uint16_t> source_picoseconds;
    std::optional<std::int64_t> server_timestamp;
    std::optional<std::uint16_t> server_picoseconds;

    std::uint32_t Status() const { return status.value_or(status::Good); }
    bool operator==(const TData_Value&) const = default;
};

// DateTime: 100-nanosecond ticks since 1601-01-01 UTC.
std::int64_t Date_Time_Now();

class TUa_Writer {
public:
    void Boolean(bool value) { Byte(value ? 1 : 0); }
    void SByte(std::int8_t value) { Byte(static_cast<std::uint8_t>(value)); }
    void Byte(std::uint8_t value) { out_.push_back(value); }
    void Int16(std::int16_t value) { UInt16(static_cast<std::uint16_t>(value)); }
    void UInt16(std::uint16_t value);
    void Int32(std::int32_t value) { UInt32(static_cast<std::uint32_t>(value)); }
    void UInt32(std::uint32_t value);
    void Int64(std::int64_t value) { UInt64(static_cast<std::uint64_t>(value)); }
    void UInt64(std::uint64_t value);
    void Float(float value);
    void Double(double value);
    void String(std::string_view value);  // an empty text is written with length 0
    void Null_String() { Int32(-1); }
    void Byte_String(std::string_view value) { String(value); }
    void Date_Time(std::int64_t ticks) { Int64(ticks); }
    void Guid(const TGuid& value);
    void Node_Id(const TNode_Id& value);
    void Expanded_Node_Id(const TExpanded_Node_Id& value);
    void Status_Code(std::uint32_t value) { UInt32(value); }
    void Qualified_Name(const TQualified_Name& value);
    void Localized_Text(const TLocalized_Text& value);
    void Extension_Object(const TExtension_Object& value);
    void Variant(const TVariant& value);
    void Data_Value(const TData_Value& value);
    void Null_Diagnostic_Info() { Byte(0); }
    void Raw(std::span<const std::uint8_t> bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }

    // An array: its length, then each element written by `write_one`.
    template <class T, class F>
    void Array(const std::vector<T>& items, F write_one)
    {
        Int32(Checked_Length(items.size()));
        for (const T& item : items) write_one(*this, item);
    }
    void Null_Array() { Int32(-1); }
    void String_Array(const std::vector<std::string>& items);

    void Patch_UInt32(std::size_t offset, std::uint32_t value);
    // Empties the writer and keeps its storage for the next message.
    void Clear() { out_.clear(); }
    std::size_t Size() const { return out_.size(); }
    const TBytes& Bytes() const { return out_; }
    TBytes Take() { return std::move(out_); }

private:
    static std::int32_t Checked_Length(std::size_t length);
    void Scalar(TBuilt_In type, const TScalar& value);

    TBytes out_;
};

class TUa_Reader {
public:
    // Variants, DataValues and DiagnosticInfos nest at most this deep.
    static constexpr int Max_Depth = 32;
    // Elements of all Variant arrays in one message together, at most.
    static constexpr std::size_t Max_Variant_Elements = std::size_t{1} << 20;

    explicit TUa_Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t Remaining() const { return bytes_.size() - pos_; }
    std::size_t Position() const { return pos_; }
    bool At_End() const { return pos_ == bytes_.size(); }
    std::span<const std::uint8_t> Take(std::size_t count);
    void Skip(std::size_t count) { Take(count); }

    bool Boolean() { return Byte() != 0; }
    std::int8_t SByte() { return static_cast<std::int8_t>(Byte()); }
    std::uint8_t Byte();
    std::int16_t Int16() { return static_cast<std::int16_t>(UInt16()); }
    std::uint16_t UInt16();
    std::int32_t Int32() { return static_cast<std::int32_t>(UInt32()); }
    std::uint32_t UInt32();
    std::int64_t Int64() { return static_cast<std::int64_t>(UInt64()); }
    std::uint64_t UInt64();
    float Float();
    double Double();
    std::string String();  // null reads as empty
    std::string Byte_String() { return String(); }
    std::int64_t Date_Time() { return Int64(); }
    TGuid Guid();
    TNode_Id Node_Id();
    TExpanded_Node_Id Expanded_Node_Id();
    std::uint32_t Status_Code() { return UInt32(); }
    TQualified_Name Qualified_Name();
    TLocalized_Text Localized_Text();
    TExtension_Object Extension_Object();
    TVariant Variant();
    TData_Value Data_Value();
    void Skip_Diagnostic_Info();

    // The element count of an array whose elements take at least
    // `min_element_size` bytes each: 0 for a null array (-1); any other
    // negative count, or one that the bytes left cannot hold, is an error.
    std::size_t Array_Length(std::size_t min_element_size);

    template <class F>
    auto Array(std::size_t min_element_size, F read_one) -> std::vector<decltype(read_one(*this))>
    {
        const std::size_t count = Array_Length(min_element_size);
        std::vector<decltype(read_one(*this))> items;
        items.reserve(count);
        for (std::size_t i = 0; i < count; ++i) items.push_back(read_one(*this));
        return items;
    }
    std::vector<std::string> String_Array();
    void Skip_Diagnostic_Infos();

    // Throws unless every byte was read.
    void Expect_End(std::string_view what) const;

private:
    class TDepth_Guard;
    TScalar Scalar(TBuilt_In type);

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    std::size_t variant_elements_ = 0;
};

}  // namespace lantrov::opcua_search
