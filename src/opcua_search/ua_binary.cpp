#include "opcua_search/ua_binary.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>

namespace lantrov::opcua_search {

namespace {

// NodeId encoding bytes; the two high bits flag the extras of an ExpandedNodeId.
constexpr std::uint8_t Two_Byte = 0x00;
constexpr std::uint8_t Four_Byte = 0x01;
constexpr std::uint8_t Numeric = 0x02;
constexpr std::uint8_t String_Id = 0x03;
constexpr std::uint8_t Guid_Id = 0x04;
constexpr std::uint8_t Byte_String_Id = 0x05;
constexpr std::uint8_t Has_Server_Index = 0x40;
constexpr std::uint8_t Has_Namespace_Uri = 0x80;

// Variant encoding mask.
constexpr std::uint8_t Type_Mask = 0x3F;
constexpr std::uint8_t Has_Dimensions = 0x40;
constexpr std::uint8_t Is_Array = 0x80;

// DataValue encoding mask.
constexpr std::uint8_t Dv_Value = 0x01;
constexpr std::uint8_t Dv_Status = 0x02;
constexpr std::uint8_t Dv_Source_Time = 0x04;
constexpr std::uint8_t Dv_Server_Time = 0x08;
constexpr std::uint8_t Dv_Source_Pico = 0x10;
constexpr std::uint8_t Dv_Server_Pico = 0x20;

// DiagnosticInfo encoding mask.
constexpr std::uint8_t Di_Symbolic_Id = 0x01;
constexpr std::uint8_t Di_Namespace = 0x02;
constexpr std::uint8_t Di_Localized_Text = 0x04;
constexpr std::uint8_t Di_Locale = 0x08;
constexpr std::uint8_t Di_Additional_Info = 0x10;
constexpr std::uint8_t Di_Inner_Status = 0x20;
constexpr std::uint8_t Di_Inner_Info = 0x40;

constexpr std::uint8_t Last_Assigned_Type = 25;
constexpr std::uint8_t Last_Reserved_Type = 31;  // 26..31 are read as ByteString

// The fewest bytes one element of the type takes, for checking array lengths.
std::size_t Min_Size(TBuilt_In type)
{
    switch (type) {
    case TBuilt_In::Boolean:
    case TBuilt_In::SByte:
    case TBuilt_In::Byte:
    case TBuilt_In::LocalizedText:
    case TBuilt_In::DataValue:
    case TBuilt_In::Variant:
    case TBuilt_In::DiagnosticInfo:
        return 1;
    case TBuilt_In::Int16:
    case TBuilt_In::UInt16:
    case TBuilt_In::NodeId:
    case TBuilt_In::ExpandedNodeId:
        return 2;
    case TBuilt_In::ExtensionObject:
        return 3;
    case TBuilt_In::QualifiedName:
        return 6;
    case TBuilt_In::Int64:
    case TBuilt_In::UInt64:
    case TBuilt_In::Double:
    case TBuilt_In::DateTime:
        return 8;
    case TBuilt_In::Guid:
        return 16;
    default:
        return 4;  // 32-bit values, and everything with a length prefix
    }
}

[[noreturn]] void Encode_Fail(const std::string& what)
{
    throw TUa_Error(status::BadEncodingError, "Cannot encode " + what);
}

const char Base64_Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(std::string_view bytes)
{
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8)
                           | static_cast<unsigned char>(bytes[i + 2]);
        out += Base64_Digits[(v >> 18) & 63];
        out += Base64_Digits[(v >> 12) & 63];
        out += Base64_Digits[(v >> 6) & 63];
        out += Base64_Digits[v & 63];
    }
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += Base64_Digits[(v >> 18) & 63];
        out += Base64_Digits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? Base64_Digits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

}  // namespace

// ---- values ----------------------------------------------------------------

TNode_Id TNode_Id::Numeric(std::uint32_t id, std::uint16_t ns)
{
    TNode_Id node;
    node.ns = ns;
    node.numeric = id;
    return node;
}

TNode_Id TNode_Id::String(std::string_view id, std::uint16_t ns)
{
    TNode_Id node;
    node.ns = ns;
    node.kind = TId_Kind::String;
    node.text = id;
    return node;
}

TNode_Id TNode_Id::Guid(const TGuid& id, std::uint16_t ns)
{
    TNode_Id node;
    node.ns = ns;
    node.kind = TId_Kind::Guid;
    node.guid = id;
    return node;
}

TNode_Id TNode_Id::Byte_String(std::string_view id, std::uint16_t ns)
{
    TNode_Id node;
    node.ns = ns;
    node.kind = TId_Kind::Byte_String;
    node.text = id;
    return node;
}

std::size_t TNode_Id_Hash::operator()(const TNode_Id& id) const noexcept
{
    std::size_t h = std::hash<std::uint32_t>{}((static_cast<std::uint32_t>(id.ns) << 8) | static_cast<std::uint32_t>(id.kind));
    auto mix = [&h](std::size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    switch (id.kind) {
    case TId_Kind::Numeric:
        mix(id.numeric);
        break;
    case TId_Kind::String:
    case TId_Kind::Byte_String:
        mix(std::hash<std::string>{}(id.text));
        break;
    case TId_Kind::Guid:
        mix(id.guid.data1);
        mix((static_cast<std::size_t>(id.guid.data2) << 16) | id.guid.data3);
        for (std::uint8_t b : id.guid.data4) mix(b);
        break;
    }
    return h;
}

std::string Format_Node_Id(const TNode_Id& id)
{
    std::string out = id.ns != 0 ? "ns=" + std::to_string(id.ns) + ";" : std::string();
    switch (id.kind) {
    case TId_Kind::Numeric:
        return out + "i=" + std::to_string(id.numeric);
    case TId_Kind::String:
        return out + "s=" + id.text;
    case TId_Kind::Guid: {
        char text[40];
        const auto& g = id.guid;
        std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", static_cast<unsigned>(g.data1),
                      g.data2, g.data3, g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6],
                      g.data4[7]);
        return out + "g=" + text;
    }
    case TId_Kind::Byte_String:
        return out + "b=" + Base64(id.text);
    }
    return out;
}

TVariant TVariant::Scalar_Of(TBuilt_In type, TScalar value)
{
    TVariant variant;
    variant.type = type;
    variant.values.push_back(std::move(value));
    return variant;
}

std::int64_t Date_Time_Now()
{
    // 11644473600 seconds lie between 1601-01-01 and 1970-01-01.
    using namespace std::chrono;
    const auto since_1970 = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    return since_1970 / 100 + 11644473600LL * 10000000LL;
}

// ---- writer ----------------------------------------------------------------

void TUa_Writer::UInt16(std::uint16_t value)
{
    Byte(static_cast<std::uint8_t>(value));
    Byte(static_cast<std::uint8_t>(value >> 8));
}

void TUa_Writer::UInt32(std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) Byte(static_cast<std::uint8_t>(value >> shift));
}

void TUa_Writer::UInt64(std::uint64_t value)
{
    for (int shift = 0; shift < 64; shift += 8) Byte(static_cast<std::uint8_t>(value >> shift));
}

void TUa_Writer::Float(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    UInt32(bits);
}

void TUa_Writer::Double(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    UInt64(bits);
}

std::int32_t TUa_Writer::Checked_Length(std::size_t length)
{
    if (length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) Encode_Fail("a value of 2 GiB or more");
    return static_cast<std::int32_t>(length);
}

void TUa_Writer::String(std::string_view value)
{
    Int32(Checked_Length(value.size()));
    out_.insert(out_.end(), value.begin(), value.end());
}

void TUa_Writer::String_Array(const std::vector<std::string>& items)
{
    Array(items, [](TUa_Writer& w, const std::string& item) { w.String(item); });
}

void TUa_Writer::Guid(const TGuid& value)
{
    UInt32(value.data1);
    UInt16(value.data2);
    UInt16(value.data3);
    for (std::uint8_t b : value.data4) Byte(b);
}

void TUa_Writer::Node_Id(const TNode_Id& value)
{
    switch (value.kind) {
    case TId_Kind::Numeric:
        if (value.ns == 0 && value.numeric <= 0xFF) {
            Byte(Two_Byte);
            Byte(static_cast<std::uint8_t>(value.numeric));
        } else if (value.ns <= 0xFF && value.numeric <= 0xFFFF) {
            Byte(Four_Byte);
            Byte(static_cast<std::uint8_t>(value.ns));
            UInt16(static_cast<std::uint16_t>(value.numeric));
        } else {
            Byte(Numeric);
            UInt16(value.ns);
            UInt32(value.numeric);
        }
        return;
    case TId_Kind::String:
        Byte(String_Id);
        UInt16(value.ns);
        String(value.text);
        return;
    case TId_Kind::Guid:
        Byte(Guid_Id);
        UInt16(value.ns);
        Guid(value.guid);
        return;
    case TId_Kind::Byte_String:
        Byte(Byte_String_Id);
        UInt16(value.ns);
        Byte_String(value.text);
        return;
    }
    Encode_Fail("a NodeId of unknown kind");
}

void TUa_Writer::Expanded_Node_Id(const TExpanded_Node_Id& value)
{
    const std::size_t at = out_.size();
    Node_Id(value.node_id);
    if (!value.namespace_uri.empty()) {
        out_[at] |= Has_Namespace_Uri;
        String(value.namespace_uri);
    }
    if (value.server_index != 0) {
        out_[at] |= Has_Server_Index;
        UInt32(value.server_index);
    }
}

void TUa_Writer::Qualified_Name(const TQualified_Name& value)
{
    UInt16(value.ns);
    String(value.name);
}

void TUa_Writer::Localized_Text(const TLocalized_Text& value)
{
    Byte(static_cast<std::uint8_t>((value.locale.empty() ? 0 : 0x01) | (value.text.empty() ? 0 : 0x02)));
    if (!value.locale.empty()) String(value.locale);
    if (!value.text.empty()) String(value.text);
}

void TUa_Writer::Extension_Object(const TExtension_Object& value)
{
    Node_Id(value.type_id);
    if (value.encoding > 2) Encode_Fail("an ExtensionObject with body encoding " + std::to_string(value.encoding));
    Byte(value.encoding);
    if (value.encoding != 0) String(value.body);
}

void TUa_Writer::Scalar(TBuilt_In type, const TScalar& value)
{
    auto get = [&]<class T>(T*) -> const T& {
        const T* held = std::get_if<T>(&value);
        if (held == nullptr) Encode_Fail("a Variant element that does not match its type " + std::to_string(static_cast<int>(type)));
        return *held;
    };
    switch (type) {
    case TBuilt_In::Boolean: Boolean(get(static_cast<bool*>(nullptr))); return;
    case TBuilt_In::SByte: SByte(static_cast<std::int8_t>(get(static_cast<std::int64_t*>(nullptr)))); return;
    case TBuilt_In::Byte: Byte(static_cast<std::uint8_t>(get(static_cast<std::uint64_t*>(nullptr)))); return;
    case TBuilt_In::Int16: Int16(static_cast<std::int16_t>(get(static_cast<std::int64_t*>(nullptr)))); return;
    case TBuilt_In::UInt16: UInt16(static_cast<std::uint16_t>(get(static_cast<std::uint64_t*>(nullptr)))); return;
    case TBuilt_In::Int32: Int32(static_cast<std::int32_t>(get(static_cast<std::int64_t*>(nullptr)))); return;
    case TBuilt_In::UInt32:
    case TBuilt_In::StatusCode: UInt32(static_cast<std::uint32_t>(get(static_cast<std::uint64_t*>(nullptr)))); return;
    case TBuilt_In::Int64:
    case TBuilt_In::DateTime: Int64(get(static_cast<std::int64_t*>(nullptr))); return;
    case TBuilt_In::UInt64: UInt64(get(static_cast<std::uint64_t*>(nullptr))); return;
    case TBuilt_In::Float: Float(static_cast<float>(get(static_cast<double*>(nullptr)))); return;
    case TBuilt_In::Double: Double(get(static_cast<double*>(nullptr))); return;
    case TBuilt_In::Guid: Guid(get(static_cast<TGuid*>(nullptr))); return;
    case TBuilt_In::NodeId: Node_Id(*get(static_cast<TBox<TNode_Id>*>(nullptr))); return;
    case TBuilt_In::ExpandedNodeId: Expanded_Node_Id(*get(static_cast<TBox<TExpanded_Node_Id>*>(nullptr))); return;
    case TBuilt_In::QualifiedName: Qualified_Name(*get(static_cast<TBox<TQualified_Name>*>(nullptr))); return;
    case TBuilt_In::LocalizedText: Localized_Text(*get(static_cast<TBox<TLocalized_Text>*>(nullptr))); return;
    case TBuilt_In::ExtensionObject: Extension_Object(*get(static_cast<TBox<TExtension_Object>*>(nullptr))); return;
    case TBuilt_In::DataValue: Data_Value(*get(static_cast<TBox<TData_Value>*>(nullptr))); return;
    case TBuilt_In::Variant: Variant(*get(static_cast<TBox<TVariant>*>(nullptr))); return;
    case TBuilt_In::DiagnosticInfo: Null_Diagnostic_Info(); return;
    case TBuilt_In::Null: Encode_Fail("an element of a Null Variant");
    default: String(get(static_cast<std::string*>(nullptr))); return;  // String, ByteString, XmlElement, 26..31
    }
}

void TUa_Writer::Variant(const TVariant& value)
{
    const auto type = static_cast<std::uint8_t>(value.type);
    if (type > Last_Reserved_Type) Encode_Fail("a Variant of type " + std::to_string(type));
    if (value.type == TBuilt_In::Null) {
        Byte(0);
        return;
    }
    if (!value.is_array) {
        if (value.values.size() != 1) Encode_Fail("a scalar Variant without exactly one value");
        if (value.type == TBuilt_In::Variant) Encode_Fail("a Variant holding a scalar Variant");
        Byte(type);
        Scalar(value.type, value.values.front());
        return;
    }
    const bool dims = value.dimensions.size() >= 2;
    Byte(static_cast<std::uint8_t>(type | Is_Array | (dims ? Has_Dimensions : 0)));
    Int32(Checked_Length(value.values.size()));
    for (const TScalar& item : value.values) Scalar(value.type, item);
    if (dims) Array(value.dimensions, [](TUa_Writer& w, std::int32_t d) { w.Int32(d); });
}

void TUa_Writer::Data_Value(const TData_Value& value)
{
    std::uint8_t mask = 0;
    if (value.value) mask |= Dv_Value;
    if (value.status) mask |= Dv_Status;
    if (value.source_timestamp) mask |= Dv_Source_Time;
    if (value.server_timestamp) mask |= Dv_Server_Time;
    if (value.source_picoseconds) mask |= Dv_Source_Pico;
    if (value.server_picoseconds) mask |= Dv_Server_Pico;
    Byte(mask);
    if (value.value) Variant(*value.value);
    if (value.status) Status_Code(*value.status);
    if (value.source_timestamp) Date_Time(*value.source_timestamp);
    if (value.source_picoseconds) UInt16(*value.source_picoseconds);
    if (value.server_timestamp) Date_Time(*value.server_timestamp);
    if (value.server_picoseconds) UInt16(*value.server_picoseconds);
}

void TUa_Writer::Patch_UInt32(std::size_t offset, std::uint32_t value)
{
    if (offset + 4 > out_.size()) Encode_Fail("a length beyond the message");
    for (int i = 0; i < 4; ++i) out_[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// ---- reader ----------------------------------------------------------------

class TUa_Reader::TDepth_Guard {
public:
    explicit TDepth_Guard(TUa_Reader& reader) : reader_(reader)
    {
        if (++reader_.depth_ > Max_Depth) throw TDecode_Error("values nested too deeply");
    }
    ~TDepth_Guard() { --reader_.depth_; }
    TDepth_Guard(const TDepth_Guard&) = delete;
    TDepth_Guard& operator=(const TDepth_Guard&) = delete;

private:
    TUa_Reader& reader_;
};

std::span<const std::uint8_t> TUa_Reader::Take(std::size_t count)
{
    if (count > Remaining()) {
        throw TDecode_Error("needs " + std::to_string(count) + " bytes at offset " + std::to_string(pos_) + ", "
                            + std::to_string(Remaining()) + " left");
    }
    auto part = bytes_.subspan(pos_, count);
    pos_ += count;
    return part;
}

std::uint8_t TUa_Reader::Byte()
{
    return Take(1)[0];
}

std::uint16_t TUa_Reader::UInt16()
{
    auto b = Take(2);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t TUa_Reader::UInt32()
{
    auto b = Take(4);
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | b[i];
    return value;
}

std::uint64_t TUa_Reader::UInt64()
{
    auto b = Take(8);
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | b[i];
    return value;
}

float TUa_Reader::Float()
{
    const std::uint32_t bits = UInt32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double TUa_Reader::Double()
{
    const std::uint64_t bits = UInt64();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::size_t TUa_Reader::Array_Length(std::size_t min_element_size)
{
    const std::size_t at = pos_;
    const std::int32_t length = Int32();
    if (length == -1) return 0;
    if (length < 0) throw TDecode_Error("negative length " + std::to_string(length) + " at offset " + std::to_string(at));
    const auto count = static_cast<std::size_t>(length);
    if (count > Remaining() / (min_element_size == 0 ? 1 : min_element_size)) {
        throw TDecode_Error("length " + std::to_string(length) + " at offset " + std::to_string(at) + " exceeds the "
                            + std::to_string(Remaining()) + " bytes left");
    }
    return count;
}

std::string TUa_Reader::String()
{
    const std::size_t length = Array_Length(1);
    auto b = Take(length);
    return std::string(b.begin(), b.end());
}

std::vector<std::string> TUa_Reader::String_Array()
{
    return Array(4, [](TUa_Reader& r) { return r.String(); });
}

TGuid TUa_Reader::Guid()
{
    TGuid guid;
    guid.data1 = UInt32();
    guid.data2 = UInt16();
    guid.data3 = UInt16();
    auto b = Take(8);
    std::copy(b.begin(), b.end(), guid.data4.begin());
    return guid;
}

namespace {

TNode_Id Read_Node_Id_Body(TUa_Reader& reader, std::uint8_t encoding)
{
    switch (encoding) {
    case Two_Byte:
        return TNode_Id::Numeric(reader.Byte());
    case Four_Byte: {
        const std::uint8_t ns = reader.Byte();
        return TNode_Id::Numeric(reader.UInt16(), ns);
    }
    case Numeric: {
        const std::uint16_t ns = reader.UInt16();
        return TNode_Id::Numeric(reader.UInt32(), ns);
    }
    case String_Id: {
        const std::uint16_t ns = reader.UInt16();
        return TNode_Id::String(reader.String(), ns);
    }
    case Guid_Id: {
        const std::uint16_t ns = reader.UInt16();
        return TNode_Id::Guid(reader.Guid(), ns);
    }
    case Byte_String_Id: {
        const std::uint16_t ns = reader.UInt16();
        return TNode_Id::Byte_String(reader.Byte_String(), ns);
    }
    default:
        throw TDecode_Error("unknown NodeId encoding " + std::to_string(encoding));
    }
}

}  // namespace

TNode_Id TUa_Reader::Node_Id()
{
    return Read_Node_Id_Body(*this, Byte());
}

TExpanded_Node_Id TUa_Reader::Expanded_Node_Id()
{
    const std::uint8_t encoding = Byte();
    TExpanded_Node_Id id;
    id.node_id = Read_Node_Id_Body(*this, encoding & 0x3F);
    if (encoding & Has_Namespace_Uri) id.namespace_uri = String();
    if (encoding & Has_Server_Index) id.server_index = UInt32();
    return id;
}

TQualified_Name TUa_Reader::Qualified_Name()
{
    TQualified_Name name;
    name.ns = UInt16();
    name.name = String();
    return name;
}

TLocalized_Text TUa_Reader::Localized_Text()
{
    const std::uint8_t mask = Byte();
    TLocalized_Text text;
    if (mask & 0x01) text.locale = String();
    if (mask & 0x02) text.text = String();
    return text;
}

TExtension_Object TUa_Reader::Extension_Object()
{
    TExtension_Object object;
    object.type_id = Node_Id();
    object.encoding = Byte();
    if (object.encoding > 2) throw TDecode_Error("unknown ExtensionObject encoding " + std::to_string(object.encoding));
    if (object.encoding != 0) object.body = String();
    return object;
}

TScalar TUa_Reader::Scalar(TBuilt_In type)
{
    switch (type) {
    case TBuilt_In::Boolean: return Boolean();
    case TBuilt_In::SByte: return std::int64_t{SByte()};
    case TBuilt_In::Byte: return std::uint64_t{Byte()};
    case TBuilt_In::Int16: return std::int64_t{Int16()};
    case TBuilt_In::UInt16: return std::uint64_t{UInt16()};
    case TBuilt_In::Int32: return std::int64_t{Int32()};
    case TBuilt_In::UInt32:
    case TBuilt_In::StatusCode: return std::uint64_t{UInt32()};
    case TBuilt_In::Int64:
    case TBuilt_In::DateTime: return Int64();
    case TBuilt_In::UInt64: return UInt64();
    case TBuilt_In::Float: return double{Float()};
    case TBuilt_In::Double: return Double();
    case TBuilt_In::Guid: return Guid();
    case TBuilt_In::NodeId: return TBox<TNode_Id>(Node_Id());
    case TBuilt_In::ExpandedNodeId: return TBox<TExpanded_Node_Id>(Expanded_Node_Id());
    case TBuilt_In::QualifiedName: return TBox<TQualified_Name>(Qualified_Name());
    case TBuilt_In::LocalizedText: return TBox<TLocalized_Text>(Localized_Text());
    case TBuilt_In::ExtensionObject: return TBox<TExtension_Object>(Extension_Object());
    case TBuilt_In::DataValue: return TBox<TData_Value>(Data_Value());
    case TBuilt_In::Variant: return TBox<TVariant>(Variant());
    case TBuilt_In::DiagnosticInfo: Skip_Diagnostic_Info(); return std::monostate{};
    default: return String();  // String, ByteString, XmlElement, 26..31
    }
}

TVariant TUa_Reader::Variant()
{
    TDepth_Guard guard(*this);
    const std::uint8_t mask = Byte();
    const std::uint8_t type = mask & Type_Mask;
    TVariant variant;
    if (type > Last_Reserved_Type) throw TDecode_Error("unknown Variant type " + std::to_string(type));
    variant.type = static_cast<TBuilt_In>(type);
    if (type == 0) {
        if (mask != 0) throw TDecode_Error("a Null Variant with array flags");
        return variant;
    }
    if (!(mask & Is_Array)) {
        if (mask & Has_Dimensions) throw TDecode_Error("a scalar Variant with array dimensions");
        if (variant.type == TBuilt_In::Variant) throw TDecode_Error("a Variant holding a scalar Variant");
        variant.values.push_back(Scalar(variant.type));
        return variant;
    }
    variant.is_array = true;
    const std::size_t count = Array_Length(type <= Last_Assigned_Type ? Min_Size(variant.type) : 4);
    if (count > Max_Variant_Elements - variant_elements_) throw TDecode_Error("too many array elements in one message");
    variant_elements_ += count;
    variant.values.reserve(count);
    for (std::size_t i = 0; i < count; ++i) variant.values.push_back(Scalar(variant.type));
    if (mask & Has_Dimensions) {
        variant.dimensions = Array(4, [](TUa_Reader& r) { return r.Int32(); });
        std::uint64_t product = 1;
        for (std::int32_t d : variant.dimensions) {
            if (d <= 0) {
                product = 0;
                break;
            }
            product *= static_cast<std::uint64_t>(d);
            if (product > count) break;
        }
        if (product != count) throw TDecode_Error("array dimensions that do not match the array length");
    }
    return variant;
}

TData_Value TUa_Reader::Data_Value()
{
    TDepth_Guard guard(*this);
    const std::uint8_t mask = Byte();
    TData_Value value;
    if (mask & Dv_Value) value.value = Variant();
    if (mask & Dv_Status) value.status = Status_Code();
    if (mask & Dv_Source_Time) value.source_timestamp = Date_Time();
    if (mask & Dv_Source_Pico) value.source_picoseconds = UInt16();
    if (mask & Dv_Server_Time) value.server_timestamp = Date_Time();
    if (mask & Dv_Server_Pico) value.server_picoseconds = UInt16();
    return value;
}

void TUa_Reader::Skip_Diagnostic_Info()
{
    // Iterative over the inner chain, so depth costs no stack; still limited.
    for (int depth = 0;; ++depth) {
        if (depth + depth_ >= Max_Depth) throw TDecode_Error("diagnostic information nested too deeply");
        const std::uint8_t mask = Byte();
        if (mask & Di_Symbolic_Id) Skip(4);
        if (mask & Di_Namespace) Skip(4);
        if (mask & Di_Locale) Skip(4);
        if (mask & Di_Localized_Text) Skip(4);
        if (mask & Di_Additional_Info) Skip(Array_Length(1));
        if (mask & Di_Inner_Status) Skip(4);
        if (!(mask & Di_Inner_Info)) return;
    }
}

void TUa_Reader::Skip_Diagnostic_Infos()
{
    const std::size_t count = Array_Length(1);
    for (std::size_t i = 0; i < count; ++i) Skip_Diagnostic_Info();
}

}  // namespace lantrov::opcua_search
