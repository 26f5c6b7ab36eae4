#!/usr/bin/env python3
"""Writes the seed corpora under fuzz/corpus/<target>/. Run from anywhere;
rerun after changing a seed here and commit the files it writes."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# Display documents.
def line(text, x=0, y=0, w=64, h=16, size=16, mode=1, align=0, custom=None):
    texts = '"tagTexts":[{"column":1,"tagText":"%s"}]' % text
    if custom is not None:
        texts += ',"customTexts":[{"column":3,"customText":"%s"}]' % custom
    return ('{"triggerShow":{%s,"fontConfig":{"color":{"red":255,"green":0,"blue":0},"size":%d},'
            '"showConfig":{"showMode":%d,"horAlign":%d},'
            '"textArea":{"x":%d,"y":%d,"regionWidth":%d,"regionHeight":%d}}}'
            % (texts, size, mode, align, x, y, w, h))


def document(proto, lines, width=64, height=16):
    return ('{"params":{"width":%d,"height":%d,"treatyTypeId":"%s",'
            '"fontConfig":{"color":{"red":0,"green":255,"blue":0}},'
            '"showConfig":{"showMode":1,"horAlign":0},"contents":[%s]}}'
            % (width, height, proto, ",".join(lines)))


write("fuzz_config_document", "v5_one_line.json", document("T1", [line("AB")]))
write("fuzz_config_document", "v6_one_line.json", document("trt8", [line("AB")]))
write("fuzz_config_document", "v6_hanzi_centred.json",
      document("trt8", [line("\u4e2d\u6587", align=1), line("12:30", y=16, align=2)], 128, 32))
write("fuzz_config_document", "v5_columns_moving.json",
      document("T1", [line("A", custom="", mode=15), line("B" * 40, h=32, mode=0)], 96, 32))
write("fuzz_config_document", "rejected_width_text.json",
      document("T1", [line("AB")]).replace('"width":64', '"width":"64"'))
write("fuzz_config_document", "no_contents.json", document("trt8", []))
write("fuzz_config_document", "refused_line_without_text.json", document("trt8", [line("AB"), line("")]))
write("fuzz_config_document", "v5_lines_past_the_room.json",
      document("T1", [line(chr(ord("a") + i)) for i in range(19)] + [line("T", size=0)]))
write("fuzz_config_document", "v6_escaped_texts.json",
      document("trt8", [line("\\u6b22\\u8fce"), line("\\\\u00e9 \\u00e9\\u0041", y=16)], 64, 32))
write("fuzz_config_document", "refused_escaped_surrogates.json",
      document("trt8", [line("\\ud83d\\ude00"), line("\\ud83d", y=16)], 64, 32))
write("fuzz_config_document", "regress_wrap_vast_row.json",
      document("T1", [line("A\\nB\\nC", w=2 ** 31 - 1, size=2)], 2 ** 31 - 1, 16))

# Connection strings.
write("fuzz_connect_string", "plain.txt", "CONNECT=TCP/IP;Target=127.0.0.1;Port=10000;")
write("fuzz_connect_string", "lower_key.txt", "connect=TCP/IP;target=127.0.0.2;port=abc;")
write("fuzz_connect_string", "no_port.txt", "CONNECT=TCP/IP;Target=127.0.0.3;")
write("fuzz_connect_string", "odd_pairs.txt", "=x;CONNECT=TCP/IP;Target=a=b;;Port=-99999999999;Port=7;tail")

# Text conversions: a byte choosing the output size, then the text.
write("fuzz_gb2312", "hanzi.bin", b"\x80" + "\u4e2d\u6587".encode("utf-8"))
write("fuzz_gb2312", "gb_pairs_small_out.bin", b"\x03" + b"\xd6\xd0\xce\xc4ab")
write("fuzz_gb2312", "euro_cut.bin", b"\x81" + "a\u20acb".encode("utf-8") + b"\xe4\xb8")
write("fuzz_gb2312", "no_room.bin", b"\xf1" + b"abc")

# Base64.
write("fuzz_base64", "man.txt", "TWFu")
write("fuzz_base64", "foobar.txt", "Zm9vYmFy")
write("fuzz_base64", "padded.txt", "Zm8=")
write("fuzz_base64", "stop.txt", "TWFu!TWFu")


# Line lists for the senders (layout in fuzz_sender_packing.cpp).
def pack_line(text, font=16, show=1, colour=1, centre=0, x=0, y=0, w=64, h=16):
    return (struct.pack("<BBBBhhhhH", font, show, colour, centre, x, y, w, h, len(text)) + text)


def pack(v6, width, height, lines):
    return struct.pack("<Bhh", 1 if v6 else 0, width, height) + b"".join(lines)


write("fuzz_sender_packing", "v5_one_line.bin", pack(False, 64, 16, [pack_line(b"AB")]))
write("fuzz_sender_packing", "v6_one_line.bin", pack(True, 64, 16, [pack_line(b"AB")]))
write("fuzz_sender_packing", "v5_nineteen_lines.bin", pack(False, 64, 16, [pack_line(b"A")] * 19))
write("fuzz_sender_packing", "v6_long_text.bin", pack(True, 256, 64, [pack_line(b"x" * 465, w=256, h=64)]))
write("fuzz_sender_packing", "v6_aligned_wrapped.bin",
      pack(True, 128, 32, [pack_line(b"\xd6\xd0\xce\xc4", centre=1, w=128),
                           pack_line(b"right", centre=2, y=16, w=128),
                           pack_line(b"wrap " * 10, show=94, h=32, w=64)]))
write("fuzz_sender_packing", "v5_wide_edges.bin",
      struct.pack("<Bii", 2, 2 ** 31 - 1, 16) +
      struct.pack("<BBBBiiiiH", 0, 26, 4, 1, -8, 0, 2 ** 31 - 1, -1, 2) + b"AB")

# A row as wide as the largest screen, with line breaks: filling every piece to
# its row would build gigabytes of blanks.
write("fuzz_sender_packing", "regress_wrap_vast_row.bin",
      struct.pack("<Bii", 2, 2 ** 31 - 1, 16) +
      struct.pack("<BBBBiiiiH", 2, 1, 1, 0, 0, 0, 2 ** 31 - 1, 16, 5) + b"A\nB\nC")


# Frames as a screen receives them.
def frame_v6(text=b"AB"):
    section = bytes([0x01, 0x1C, 0, 0, 0, 0x0E, 0, 0, 0, 0, 0x3F, 0, 0x0F, 0, 0x01, 0, 0, 0x01, 0x0A, 0x03,
                     0, 0x10, 0x02, 0, 0, 0]) + text
    program = bytes([0x00, 0x35, 0, 0, 0, 0x01, 0, 0, 0]) + bytes(16) + section
    params = bytes(16) + bytes([0x40, 0, 0x10, 0, 0x01, 0x01]) + bytes(8) + program
    head = bytes([0x55, 0xAA, 0, 0, 0x01, 0x01, 0x00, 0xDA, 0, 0, 0, 0, 0, 0, 0x53, 0, 0, 0, 0x53, 0])
    return head + params + bytes([0, 0, 0x0D, 0x0A])


def transfer_v5(text=b"AB"):
    section = bytes([0x01, 0x1C, 0, 0, 0, 0x0E, 0, 0, 0, 0, 0x3F, 0, 0x0F, 0, 0x01, 0, 0, 0x01, 0xFF, 0x32,
                     0x01, 0x10, 0x02, 0, 0, 0]) + text
    program = bytes([0x01, 0x01, 0x34, 0, 0, 0, 0x01]) + bytes(18) + section
    head = bytes([0x55, 0xAA, 0, 0, 0, 0, 0x00, 0xDA, 0, 0, 0x35, 0, 0, 0, 0x01, 0x01, 0x35, 0, 0, 0])
    frame = head + program + bytes([0, 0, 0x0D, 0x0A])
    return frame + bytes(536 - len(frame))


write("fuzz_frame_decoder", "v6_frame.bin", frame_v6())
write("fuzz_frame_decoder", "v5_transfer.bin", transfer_v5())
write("fuzz_frame_decoder", "v6_header_only.bin", frame_v6()[:20])

# Bytes to a screen, as ledctl decode reads them: frames back to back, zeros behind one, stray bytes.
write("fuzz_frame_stream", "v5_then_v6.bin", transfer_v5() + frame_v6(b"CD") + bytes(5))
write("fuzz_frame_stream", "stray_then_frame.bin", b"hello" + frame_v6())


# A host's log as the logging library writes it: two screens, a document
# handed over before Connect, a refusal, a send answered and one not reached.
def log_line(second, tid, message, level="INFO ", module="driver"):
    return "2026-12-22 01:37:%02d.%06d %s %s [tid %d] %s\n" % (second // 1000000, second % 1000000, level, module,
                                                            tid, message)


def dump_formatted(data):
    return "".join("0x%02X, " % b for b in data)


host_log = "".join([
    "a line before the log\n",
    log_line(1, 7, "[SetRemoteConfig:35] - [DEBUG] Device[] SetRemoteConfig data is[{\n  \"params\": {}\n}\n]"),
    log_line(2, 7, "[ParseConfig:214] - Zemble Device[] current show text is [AB][AB]"),
    log_line(3, 7, "[SetRemoteConfig:52] - Device[] current showText buffer size = [0][1]"),
    log_line(4, 7, "[Connect:79] - Device[127.0.0.5] add suc."),
    log_line(5, 9, "[SendTextToLedByNetV6:213] - Device[127.0.0.5] start V6 to send text[size=1] to led by net."),
    log_line(6, 9, "[SendTextToLedByNetV6:42] - Send v6 Data[%s] orinal Date is [] ProTotalLength is[83]."
             % dump_formatted(frame_v6())),
    log_line(7, 9, "[SendByNetwork:51] - RecvData info is [55AA0000000100DA00000000000000000D0A]."),
    log_line(8, 9, "[SendTextToLedByNetV6:245] - send led 127.0.0.5success"),
    log_line(9, 8, "[SetRemoteConfig:35] - [DEBUG] Device[127.0.0.6] SetRemoteConfig data is[x]"),
    log_line(10, 8, "[CalcXYPoint:81] - [WARN] Device[127.0.0.6] param is err. iFontSize[0] < 2"),
    log_line(11, 8, "[ParseConfig:39] [0x0190003e] - [errorcode=0x04335385] ", "ERROR", "driver_error"),
    log_line(12, 8, "[SetRemoteConfig:41] [0x0190003e] - ParseConfigXml fail! ConfigXml = [ x ]", "ERROR",
             "driver_error"),
    log_line(13, 8, "[SetRemoteConfig:35] - [DEBUG] Device[127.0.0.6] SetRemoteConfig data is[{}]"),
    log_line(14, 8, "[ParseConfig:214] - Zemble Device[127.0.0.6] current show text is [CD][CD]"),
    log_line(15, 10, "[SendTextToLedByNetV5:213] - Device[127.0.0.6] start V5 to send text[size=1] to led by net."),
    log_line(16, 8, "[SetRemoteConfig:52] - Device[127.0.0.6] current showText buffer size = [0][0]"),
    log_line(17, 10, "[SendTextToLedByNetV5:17] - Send v5 Data[%s]." % dump_formatted(transfer_v5(b"CD"))),
    log_line(18, 10, "[Connect:109] [0x0190003e] - connect time out. error:Operation now in progress.", "ERROR",
             "driver_error"),
    log_line(19, 10, "[SendByNetwork:33] [0x0190003e] - Connect[127.0.0.6:10000] fail.", "ERROR", "driver_error"),
    log_line(20, 10, "[SendTextToLedByNetV5:247] [0x0190003e] - send led 127.0.0.6 failed", "ERROR", "driver_error"),
])
write("fuzz_host_log", "two_screens.log", host_log)


# Document files as ledctl check reads them: the examples, and a few with the
# mistakes the check reports (a byte-order mark, a character without a GB2312
# code, an unknown key, an area narrower than its font).
for example in sorted(n for n in os.listdir(os.path.join(HERE, "..", "examples")) if n.endswith(".json")):
    with open(os.path.join(HERE, "..", "examples", example), "rb") as f:
        write("fuzz_document_check", example, f.read())
write("fuzz_document_check", "bom.json", b"\xef\xbb\xbf" + document("T1", [line("AB")]).encode())
write("fuzz_document_check", "euro_sign.json", document("trt8", [line("5 \u20ac")]))
write("fuzz_document_check", "unknown_key.json", document("trt8", [line("AB")]).replace('"horAlign"', '"horalign"'))
write("fuzz_document_check", "narrow_area.json", document("trt8", [line("A\\nB", w=13), line("", y=8)]))

# The same bytes to check and to the plugin: every document seed above, and
# documents that meet the frame's limits (a line the V5 frame drops, a text
# budget spent, a text cut at a section's limit, a V6 frame cut short).
for target in ("fuzz_config_document", "fuzz_document_check"):
    folder = os.path.join(HERE, "corpus", target)
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            write("fuzz_check_agreement", name, f.read())
write("fuzz_check_agreement", "v6_frame_cut_short.json",
      document("trt8", [line("A", w=1024, h=64) for _ in range(18)], 1024, 64))
write("fuzz_check_agreement", "v5_budget_spent.json",
      document("T1", [line("x" * 200, w=1024, h=64), line("y" * 200, w=1024, h=64), line("z" * 30, w=1024, h=64)],
               1024, 64))
write("fuzz_check_agreement", "v5_text_cut_at_461.json", document("T1", [line("x" * 463, w=1024, h=64)], 1024, 64))
