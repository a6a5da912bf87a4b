#!/usr/bin/python3
"""Reads a written workbook back with independent readers and prints what it found as JSON.

usage: check_workbook.py FILE [--formatting] [--cells N] [--probe SHEET,ROW,COL ...] [--container-only]

The container is checked with olefile and by reading its header; the BIFF8 stream is walked
record by record (row blocks, DBCELL and INDEX offsets, SST continuation); cell values come
from xlrd.
"""
import json
import struct
import sys

import olefile

MAX_DATA = 8224
CONTINUE, SST, BOUNDSHEET, BOF, EOF = 0x3C, 0xFC, 0x85, 0x809, 0x0A
INDEX, ROW, DBCELL, DIMENSIONS = 0x20B, 0x208, 0xD7, 0x200
CELL_RECORDS = {0xFD, 0x203, 0x27E, 0xBD, 0x201, 0xBE, 0x205, 0x06}


def header(path):
    with open(path, 'rb') as f:
        h = f.read(512)
    (sig, _clsid, minor, major, order, shift, mini_shift, _res, n_dir, n_fat, first_dir, _txn, cutoff,
     first_minifat, n_minifat, first_difat, n_difat) = struct.unpack('<8s16sHHHHH6sIIIIIIIII', h[:76])
    return {'signature': sig.hex(), 'minor': minor, 'major': major, 'byte_order': order,
            'sector_shift': shift, 'mini_shift': mini_shift, 'dir_sectors': n_dir, 'fat_sectors': n_fat,
            'first_dir': first_dir, 'cutoff': cutoff, 'minifat_sectors': n_minifat,
            'first_minifat': first_minifat, 'first_difat': first_difat, 'difat_sectors': n_difat}


def container(path):
    out = {'header': header(path)}
    ole = olefile.OleFileIO(path)
    out['streams'] = ['/'.join(p) for p in ole.listdir(streams=True, storages=True)]
    out['root_size'] = ole.root.size
    out['sizes'] = {name: ole.get_size(name) for name in out['streams']}
    out['issues'] = [str(i) for i in getattr(ole, 'parsing_issues', [])]
    data = {name: ole.openstream(name).read() for name in out['streams']}
    ole.close()
    return out, data


def split_records(data):
    recs, pos = [], 0
    while pos + 4 <= len(data):
        num, length = struct.unpack_from('<HH', data, pos)
        recs.append((pos, num, data[pos + 4:pos + 4 + length]))
        pos += 4 + length
    return recs, pos == len(data)


def runs(recs):
    out = []
    for _, num, _ in recs:
        if out and out[-1][0] == num:
            out[-1][1] += 1
        else:
            out.append([num, 1])
    return out


def check_sst(chunks):
    """Walks the SST over its record boundaries; reports split string headers."""
    errors, strings = [], []
    ci, pos = 0, 8
    total, unique = struct.unpack_from('<II', chunks[0], 0)
    for _ in range(unique):
        if pos == len(chunks[ci]) and ci + 1 < len(chunks):
            ci, pos = ci + 1, 0
        if len(chunks[ci]) - pos < 3:
            errors.append('string header split at record %d' % ci)
            break
        count, opt = struct.unpack_from('<HB', chunks[ci], pos)
        pos += 3
        chars = []
        while len(chars) < count:
            if pos == len(chunks[ci]):
                ci, pos = ci + 1, 0
                if chunks[ci][0] & 1 != opt & 1:
                    errors.append('repeated option byte differs')
                opt = chunks[ci][0]
                pos = 1
            width = 2 if opt & 1 else 1
            take = min(count - len(chars), (len(chunks[ci]) - pos) // width)
            raw = chunks[ci][pos:pos + take * width]
            chars.append(raw.decode('utf-16-le' if width == 2 else 'latin-1'))
            pos += take * width
            chars = list(''.join(chars))
        strings.append(''.join(chars))
    return {'total': total, 'unique': unique, 'records': len(chunks), 'errors': errors}, strings


def check_sheet(data, start):
    recs, _ = split_records(data[start:])
    recs = [(p + start, n, d) for p, n, d in recs]
    end = next(i for i, r in enumerate(recs) if r[1] == EOF)
    recs = recs[:end + 1]
    at = {p: (n, d) for p, n, d in recs}
    errors, dbcells = [], []
    bof_type = struct.unpack_from('<H', recs[0][2], 2)[0] if recs[0][1] == BOF else None
    index = next((d for _, n, d in recs if n == INDEX), None)
    dims = next((d for _, n, d in recs if n == DIMENSIONS), None)
    for p, n, d in recs:
        if n != DBCELL:
            continue
        dbcells.append(p)
        back = struct.unpack_from('<I', d, 0)[0]
        offsets = struct.unpack_from('<%dH' % ((len(d) - 4) // 2), d, 4)
        first = p - back
        if at.get(first, (None,))[0] != ROW:
            errors.append('DBCELL at %d does not point back to a ROW' % p)
            continue
        rows, q = [], first
        while at.get(q, (None,))[0] == ROW:
            rows.append(struct.unpack_from('<H', at[q][1], 0)[0])
            q += 20
        if len(rows) != len(offsets):
            errors.append('DBCELL at %d: %d rows, %d offsets' % (p, len(rows), len(offsets)))
        if len({r // 32 for r in rows}) != 1:
            errors.append('block at %d spans rows %s' % (first, rows))
        cell = first + 20
        for row, off in zip(rows, offsets):
            cell += off
            rec = at.get(cell)
            if rec is None or rec[0] not in CELL_RECORDS or struct.unpack_from('<H', rec[1], 0)[0] != row:
                errors.append('DBCELL at %d: offset to row %d misses its first cell' % (p, row))
    out = {'bof_type': bof_type, 'runs': runs(recs), 'dbcells': len(dbcells), 'errors': errors}
    if index is not None:
        _, rw_first, rw_last, _ = struct.unpack_from('<IIII', index, 0)
        positions = list(struct.unpack_from('<%dI' % ((len(index) - 16) // 4), index, 16))
        out['index_rows'] = [rw_first, rw_last]
        if positions != dbcells:
            errors.append('INDEX lists %s, DBCELLs at %s' % (positions[:4], dbcells[:4]))
    if dims is not None:
        out['dimensions'] = list(struct.unpack_from('<IIHH', dims, 0))
    return out


def check_stream(data):
    recs, whole = split_records(data)
    out = {'size': len(data), 'whole_records': whole,
           'max_data': max(len(d) for _, _, d in recs), 'errors': []}
    eof = next(i for i, r in enumerate(recs) if r[1] == EOF)
    glob = recs[:eof + 1]
    out['globals'] = runs(glob)
    for i, (_, n, d) in enumerate(glob):
        if n == SST:
            chunks = [d]
            for _, n2, d2 in glob[i + 1:]:
                if n2 != CONTINUE:
                    break
                chunks.append(d2)
            out['sst'], _ = check_sst(chunks)
            out['errors'] += out['sst']['errors']
    out['sheets'] = []
    for _, n, d in glob:
        if n == BOUNDSHEET:
            pos = struct.unpack_from('<I', d, 0)[0]
            sheet = check_sheet(data, pos)
            out['errors'] += sheet['errors']
            out['sheets'].append(sheet)
    return out


def cell_value(cell):
    import xlrd
    if cell.ctype == xlrd.XL_CELL_NUMBER:
        return cell.value
    if cell.ctype == xlrd.XL_CELL_EMPTY:
        return None
    if cell.ctype == xlrd.XL_CELL_BLANK:
        return ''
    return cell.value


def read_back(path, formatting, cell_limit, probes):
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=formatting)
    out = {'sheets': []}
    for sh in book.sheets():
        s = {'name': sh.name, 'nrows': sh.nrows, 'ncols': sh.ncols}
        if sh.nrows * sh.ncols <= cell_limit:
            s['cells'] = [[cell_value(sh.cell(r, c)) for c in range(sh.ncols)] for r in range(sh.nrows)]
            s['types'] = [[sh.cell(r, c).ctype for c in range(sh.ncols)] for r in range(sh.nrows)]
        if formatting:
            s['merged'] = len(sh.merged_cells)
        out['sheets'].append(s)
    out['probes'] = {}
    for probe in probes:
        si, r, c = (int(x) for x in probe.split(','))
        sh = book.sheet_by_index(si)
        p = {'value': cell_value(sh.cell(r, c)) if r < sh.nrows and c < sh.ncols else None}
        if formatting and r < sh.nrows and c < sh.ncols:
            xf = book.xf_list[sh.cell_xf_index(r, c)]
            p['font'] = xf.font_index
            p['format'] = book.format_map[xf.format_key].format_str
        out['probes'][probe] = p
    if formatting:
        out['fonts'] = [{'name': f.name, 'height': f.height, 'weight': f.weight, 'colour': f.colour_index}
                        for f in book.font_list]
    return out


def main(argv):
    path, formatting, cell_limit, probes, container_only = argv[0], False, 4000, [], False
    rest = argv[1:]
    while rest:
        arg = rest.pop(0)
        if arg == '--formatting':
            formatting = True
        elif arg == '--cells':
            cell_limit = int(rest.pop(0))
        elif arg == '--probe':
            probes.append(rest.pop(0))
        elif arg == '--container-only':
            container_only = True
    result, streams = container(path)
    if container_only:
        result['data'] = {k: v.hex() for k, v in streams.items()}
    else:
        result['stream'] = check_stream(streams['Workbook'])
        result['xlrd'] = read_back(path, formatting, cell_limit, probes)
    json.dump(result, sys.stdout, ensure_ascii=False)


if __name__ == '__main__':
    main(sys.argv[1:])
