#!/usr/bin/env python3
"""Writes the hand-built OPC UA seeds of corpus/ua_binary_fuzz, corpus/ua_services_fuzz
and corpus/ua_transport_fuzz. Run from anywhere; it rewrites those files only."""
import pathlib
import struct

here = pathlib.Path(__file__).resolve().parent / "corpus"


def u8(v): return struct.pack("<B", v)
def u16(v): return struct.pack("<H", v)
def u32(v): return struct.pack("<I", v)
def i32(v): return struct.pack("<i", v)
def i64(v): return struct.pack("<q", v)
def f64(v): return struct.pack("<d", v)
def string(b): return i32(-1) if b is None else i32(len(b)) + b
def numeric_id(n): return u8(0) + u8(n) if n < 256 else u8(1) + u8(0) + u16(n)
def string_id(ns, text): return u8(3) + u16(ns) + string(text)
def localized(text): return u8(2) + string(text)
def qualified(ns, name): return u16(ns) + string(name)

# A response header: time, request handle 7, Good, no diagnostics, no strings, no extra header.
header = i64(0) + u32(7) + u32(0) + u8(0) + i32(-1) + numeric_id(0) + u8(0)

variant_int32 = u8(6) + i32(5)
variant_string = u8(12) + string(b"Tank")
variant_matrix = u8(0x80 | 0x40 | 10) + i32(4) + struct.pack("<4f", 1, 2, 3, float("nan")) + i32(2) + i32(2) + i32(2)
variant_nested = u8(0x80 | 24) + i32(2) + variant_int32 + variant_string
data_value = u8(0x3F) + variant_int32 + u32(0x80000000) + i64(1) + u16(2) + i64(3) + u16(4)
expanded = u8(0xC3) + u16(2) + string(b"Tank") + string(b"urn:x") + u32(1)
extension = string_id(1, b"T") + u8(1) + string(b"\x01\x02")
diagnostics = i32(1) + u8(0x7F) + u32(1) + u32(2) + u32(3) + u32(4) + string(b"x") + u32(5) + u8(0) + i32(-1) + u8(0)

reference = (numeric_id(35) + u8(1) + string_id(2, b"Tank") + qualified(2, b"Tank") + localized(b"Tank")
             + u32(2) + numeric_id(63))
browse_result = u32(0) + string(b"\xCA\xFE") + i32(1) + reference
application = string(b"urn:s") + string(b"urn:p") + localized(b"S") + u32(0) + string(None) + string(None) + i32(1) + string(b"opc.tcp://s")
token_policy = string(b"anon") + u32(0) + string(None) + string(None) + string(None)
endpoint = (string(b"opc.tcp://s:4840") + application + string(None) + u32(1)
            + string(b"http://opcfoundation.org/UA/SecurityPolicy#None") + i32(1) + token_policy
            + string(b"http://opcfoundation.org/UA/-Profile/Transport/uatcp-uasc-uabinary") + u8(0))

open_response = numeric_id(449) + header + u32(0) + u32(5) + u32(1) + i64(0) + u32(600000) + string(b"")
responses = {
    "open_secure_channel": (0, 0, open_response),
    "get_endpoints": (1, 0, numeric_id(431) + header + i32(1) + endpoint),
    "create_session": (2, 0, numeric_id(464) + header + string_id(1, b"s") + u8(5) + u16(1) + string(b"\x00" * 16)
                       + f64(60000) + string(b"n" * 32) + string(None) + i32(1) + endpoint + i32(-1)
                       + string(None) + string(None) + u32(0)),
    "activate_session": (3, 0, numeric_id(470) + header + string(b"n" * 32) + i32(1) + u32(0) + i32(-1)),
    "close_session": (4, 0, numeric_id(476) + header),
    "browse": (5, 1, numeric_id(530) + header + i32(1) + browse_result + i32(-1)),
    "browse_next": (6, 1, numeric_id(536) + header + i32(1) + browse_result + i32(-1)),
    "read": (7, 3, numeric_id(634) + header + i32(3) + u8(1) + variant_int32 + data_value + u8(2) + u32(0x80340000) + i32(-1)),
    "service_fault": (5, 1, numeric_id(397) + header),
}


def write(target, name, data):
    folder = here / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


for name, (selector, expected, body) in responses.items():
    write("ua_services_fuzz", name, u8(selector) + u8(expected) + body)

for name, (selector, value) in {
    "variant_int32": (0, variant_int32), "variant_matrix": (0, variant_matrix), "variant_nested": (0, variant_nested),
    "data_value": (1, data_value), "node_id_string": (2, string_id(2, b"Tank")), "expanded_node_id": (3, expanded),
    "extension_object": (4, extension), "localized_text": (5, u8(3) + string(b"en") + string(b"Tank")),
    "qualified_name": (6, qualified(2, b"Tank")), "diagnostics": (7, diagnostics),
}.items():
    write("ua_binary_fuzz", name, u8(selector) + value)


def chunk(kind, final, body):
    return kind + final + u32(8 + len(body)) + body


ack = chunk(b"ACK", b"F", u32(0) + u32(65536) + u32(65536) + u32(0) + u32(0))
opn = chunk(b"OPN", b"F", u32(5) + string(b"http://opcfoundation.org/UA/SecurityPolicy#None") + i32(-1) + i32(-1)
            + u32(1) + u32(1) + open_response)


def msg(sequence, request, body, final=b"F"):
    return chunk(b"MSG", final, u32(5) + u32(1) + u32(sequence) + u32(request) + body)


read = responses["read"][2]
write("ua_transport_fuzz", "read_three_times", ack + opn + msg(2, 2, read) + msg(3, 3, read) + msg(4, 4, read))
write("ua_transport_fuzz", "read_in_two_chunks", ack + opn + msg(2, 2, read[:10], b"C") + msg(3, 2, read[10:]))
write("ua_transport_fuzz", "read_aborted", ack + opn + msg(2, 2, u32(0x80340000) + string(b"gone"), b"A"))
write("ua_transport_fuzz", "error_after_hello", chunk(b"ERR", b"F", u32(0x807E0000) + string(b"busy")))
