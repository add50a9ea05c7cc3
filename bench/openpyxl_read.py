#!/usr/bin/python3
# The reference for the import's reading time: openpyxl in read-only mode reads
# every cell of the first sheet of a workbook. Run with Debian's /usr/bin/python3.
import resource
import sys
import time

import openpyxl

start = time.perf_counter()
book = openpyxl.load_workbook(sys.argv[1], read_only=True)
sheet = book.worksheets[0]
rows = cells = 0
for row in sheet.iter_rows(values_only=True):
    rows += 1
    cells += sum(1 for v in row if v is not None)
elapsed = time.perf_counter() - start
peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss // 1024
print(f"openpyxl read-only: {rows} rows, {cells} cells, {elapsed:.2f} s, peak memory {peak} MB")
