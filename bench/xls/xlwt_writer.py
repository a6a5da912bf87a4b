#!/usr/bin/python3
"""The benchmark's anchor: writes the statistics table with xlwt and prints the seconds taken.

usage: xlwt_writer.py OUT.xls ROWS COLUMNS   (exits 3 when xlwt is missing)
The cell texts follow the same rule as bench_xls.cpp; building them is not timed.
"""
import sys
import time

try:
    import xlwt
except ImportError:
    sys.exit(3)


def cell_text(row, column):
    if row == 0:
        return '列%d' % column
    if column == 0:
        return '班级%d' % (row % 500)
    return '%d次' % ((row * 7 + column) % 1000)


def main(out, rows, columns):
    table = [[cell_text(r, c) for c in range(columns)] for r in range(rows)]
    start = time.perf_counter()
    heading_font = xlwt.Font()
    heading_font.name, heading_font.height, heading_font.colour_index = '黑体', 200, 6
    heading_font.bold = True
    body_font = xlwt.Font()
    body_font.name, body_font.height, body_font.colour_index = 'Times New Roman', 200, 0
    heading, body = xlwt.XFStyle(), xlwt.XFStyle()
    heading.font, body.font = heading_font, body_font
    book = xlwt.Workbook(encoding='utf-8')
    sheet = book.add_sheet('Sheet1')
    for r, cells in enumerate(table):
        for c, text in enumerate(cells):
            sheet.write(r, c, text, heading if r == 0 or c == 0 else body)
    book.save(out)
    print(time.perf_counter() - start)


if __name__ == '__main__':
    main(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]))
