#!/usr/bin/env python3
"""Reads the first sheet of an .xlsx the way a spreadsheet would and prints, one line each,
tab-separated:
  sheet NAME / frozen CELL (the first scrolling cell, or None) / formulas COUNT (in the XML)
  width LETTER WIDTH
  cell ROW COLUMN KIND SHOWN BOLD, where KIND is number, date, time, datetime or text and
  SHOWN is the cell as its number format shows it in a Russian spreadsheet ("0,50",
  "31.12.2026", "14:05"), so that it can be set beside the table's CSV."""

import datetime
import re
import sys
import zipfile

try:
    import openpyxl
except ImportError:
    print("python3-openpyxl is not installed", file=sys.stderr)
    sys.exit(3)


def shown(cell):
    value = cell.value
    fmt = cell.number_format
    if isinstance(value, datetime.datetime):
        if "h" in fmt:
            if "d" in fmt:
                return "datetime", value.strftime("%d.%m.%Y %H:%M")
            return "time", value.strftime("%H:%M")
        return "date", value.strftime("%d.%m.%Y")
    if isinstance(value, datetime.time):
        return "time", value.strftime("%H:%M")
    if isinstance(value, datetime.date):
        return "date", value.strftime("%d.%m.%Y")
    if isinstance(value, bool) or cell.data_type != "n":
        return "text", str(value)
    match = re.fullmatch(r"0(?:\.(0+))?", fmt)
    decimals = len(match.group(1) or "") if match else None
    text = f"{value:.{decimals}f}" if decimals is not None else repr(value)
    return "number", text.replace(".", ",")


def main():
    path = sys.argv[1]
    with zipfile.ZipFile(path) as archive:
        sheets = [name for name in archive.namelist() if name.startswith("xl/worksheets/sheet")]
        formulas = sum(len(re.findall(rb"<f[ >]", archive.read(name))) for name in sheets)
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    out = [f"sheet\t{sheet.title}", f"frozen\t{sheet.freeze_panes}", f"formulas\t{formulas}"]
    for letter, dimension in sorted(sheet.column_dimensions.items()):
        # A <col> element may stand for a run of columns.
        for index in range(dimension.min or 0, (dimension.max or 0) + 1):
            out.append(f"width\t{openpyxl.utils.get_column_letter(index)}\t{dimension.width}")
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is None:
                continue
            kind, text = shown(cell)
            bold = "bold" if cell.font is not None and cell.font.b else "plain"
            out.append(f"cell\t{cell.row}\t{cell.column}\t{kind}\t{text}\t{bold}")
    sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))


main()
