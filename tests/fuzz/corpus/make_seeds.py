#!/usr/bin/env python3
# Writes the seed inputs of the fuzz targets: one valid input of each shape
# a target reads, built from the wire and file layouts. The seeds are
# checked in; run this again (from any directory) after changing it.
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def word(v):
    return struct.pack('<H', v & 0xFFFF)


def put(target, name, data):
    os.makedirs(os.path.join(HERE, target), exist_ok=True)
    with open(os.path.join(HERE, target, name), 'wb') as f:
        f.write(data)


REAL_15 = bytes([0x00, 0x00, 0xFC, 0x15, 0, 0, 0, 0, 0, 0])
REAL_M2 = bytes([0x80, 0x00, 0xFC, 0x20, 0, 0, 0, 0, 0, 0])


def header(type_, name, data_len):
    return word(data_len) + bytes([type_, len(name)]) + name.encode()


def entry(type_, name, data):
    h = header(type_, name, len(data))
    return word(len(h)) + h + word(len(data)) + data


def backup_entry(blocks):
    desc = word(len(blocks[0])) + bytes([29, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66])
    out = word(len(desc)) + desc
    for b in blocks:
        out += word(len(b)) + b
    return out


def var_file(section, comment=b'Seed file'):
    comment = comment.ljust(42, b'\0')
    return b'**VX47**\x1a\x0c\x00' + comment + word(len(section)) + section + word(sum(section))


# The calculator's packets: machine id 0x85, command, length, payload, sum.
def packet(cmd, payload=b''):
    p = bytes([0x85, cmd]) + word(len(payload))
    return p + payload + word(sum(payload)) if payload else p


ACK, CTS, EOT, SKIP, DATA, VAR = 0x56, 0x09, 0x92, 0x36, 0x15, 0x06
LIST = word(2) + REAL_15 + REAL_M2
STRING = word(2) + b'HI'

# fuzz_link_peer: mode byte, decisions byte, the calculator's bytes.
def offered(type_, name, data):
    return packet(VAR, header(type_, name, len(data))) + packet(ACK) + packet(DATA, data)

put('fuzz_link_peer', 'receive_three', bytes([0, 0]) + offered(0, 'X', REAL_15) + offered(4, 'L1', LIST)
    + offered(12, 'S', STRING) + packet(EOT))
put('fuzz_link_peer', 'receive_dropped', bytes([0, 0]) + offered(12, 'U1', STRING) + offered(11, 'U2', bytes([1, 2, 3, 4]))
    + offered(12, 'U3', STRING) + packet(EOT))
blocks = [bytes(range(30)), bytes(range(40, 60)), bytes([9, 8, 7])]
put('fuzz_link_peer', 'receive_backup', bytes([0, 0]) + packet(VAR, bytes([30, 0, 29, 1, 2, 3, 4, 5, 6]))
    + packet(ACK) + b''.join(packet(DATA, b) for b in blocks))
put('fuzz_link_peer', 'receive_prtscrn', bytes([0, 0]) + offered(0x14, 'P', bytes((i * 7) & 0xFF for i in range(1024))))
put('fuzz_link_peer', 'receive_refused', bytes([0, 1]) + packet(VAR, header(0, 'X', 10)) + packet(ACK))
put('fuzz_link_peer', 'screen', bytes([1, 0]) + packet(ACK) + packet(DATA, bytes((i * 13) & 0xFF for i in range(1024))))
put('fuzz_link_peer', 'send_taken', bytes([2, 0]) + packet(ACK) + packet(CTS) + packet(ACK))
put('fuzz_link_peer', 'send_skipped', bytes([2, 0]) + packet(ACK) + packet(SKIP, b'\x02'))
put('fuzz_link_peer', 'send_backup', bytes([3, 0]) + packet(ACK) + packet(CTS) + packet(ACK) * 4)
put('fuzz_link_peer', 'send_end', bytes([4, 0]) + packet(ACK))

# fuzz_scan_dir: files as length, extension choice (see the target), bytes.
def scan_file(ext_index, data):
    return word(len(data)) + bytes([ext_index]) + data

put('fuzz_scan_dir', 'mixed', scan_file(0, var_file(entry(0, 'X', REAL_15)))
    + scan_file(2, var_file(entry(4, 'L1', LIST)))
    + scan_file(12, var_file(entry(0, 'A', REAL_15) + entry(12, 'S', STRING)))
    + scan_file(13, var_file(backup_entry(blocks)))
    + scan_file(11, var_file(entry(23, 'Func', bytes(range(40)))))
    + scan_file(7, var_file(entry(12, 'T', STRING))))

# fuzz_export_var_file: the data section of a file.
put('fuzz_export_var_file', 'list', entry(4, 'L1', word(1) + REAL_15))
put('fuzz_export_var_file', 'string', entry(12, 'S', STRING))
put('fuzz_export_var_file', 'real', entry(0, 'X', REAL_M2))

# fuzz_import_build: structure, number kind, matrix size, then the text.
put('fuzz_import_build', 'list', bytes([0, 0, 0]) + b'1 2.5 -3E2\r\n// comment\r\n4,5\r\n')
put('fuzz_import_build', 'matrix', bytes([2, 1, 0x05]) + b'[[1,2][3,4]]\r\n')

put('fuzz_parse_calc_real', 'plain', b'1.5')
put('fuzz_parse_calc_real', 'exponent', b'-2.25E-10')
put('fuzz_format_calc_real', 'one_and_a_half', REAL_15)
put('fuzz_format_calc_real', 'minus_two', REAL_M2)
put('fuzz_detokenize', 'tokens', bytes([0xAA, 0x60, 0x12, 0x30, 0x80, 0xE0, 0x41]))

# fuzz_printer_stream: an Epson job (text and a column graphic) and a
# LaserJet job (a raster picture), each one page.
ESC = b'\x1b'
put('fuzz_printer_stream', 'epson', ESC + b'@' + ESC + b'2' + b'HELLO\r\n' + ESC + b'K' + word(8)
    + bytes([0xFF, 0x81, 0x81, 0xFF, 0x00, 0x3C, 0x3C, 0x00]) + b'\r\n' + ESC + b'A\x08\n\x0c')
put('fuzz_printer_stream', 'laserjet', ESC + b'E' + ESC + b'*t75R' + ESC + b'*r1A'
    + b''.join(ESC + b'*b2W' + bytes([0xF0 >> (i % 4), 0x0F]) for i in range(8)) + ESC + b'*rB' + b'\x0c')

# fuzz_text_import: the reader's number (see the target), then the text.
put('fuzz_text_import', 'program', bytes([2]) + 'ClLCD\nFor(I,1,10)\nDisp I\\^2\u2192A\nEnd\n'.encode())
put('fuzz_text_import', 'glyphs', bytes([0]) + 'sin\u207b\u00b9 \u03b8\\\\x41\n'.encode())
put('fuzz_text_import', 'csv_matrix', bytes([4 | 8 * 8]) + b'1,2,3\r\n4,5E-3,-6\r\n')
put('fuzz_text_import', 'json_list', bytes([5]) + b'{"name": "L1", "kind": "list", "complex": true, "value": [[1, 2], [-0E1, 3]]}\n')
put('fuzz_text_import', 'json_comment', bytes([5]) + '{"name": "A", "kind": "real", "comment": "Lab \u03b8\\\\x00 ", "value": 1}\n'.encode())


def png_gray1(width, height, rows):
    """A 1-bit greyscale PNG; rows are bytes objects of (width + 7) // 8 bytes."""
    import zlib

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xFFFFFFFF)
    raw = b''.join(b'\x00' + r for r in rows)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 1, 0, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))


put('fuzz_text_import', 'picture', bytes([6]) + png_gray1(128, 63, [bytes((y * 5 + x) & 0xFF for x in range(16))
                                                                     for y in range(63)]))
