"""Code finding for Python: rows of print, the window of print with its
character boxes and low marks as dataclasses; the list records are freed by
their own delete exports before the function returns."""
from dataclasses import dataclass

from ._core import call, ffi
from .functions import Record
from .image import Image, _new_var


@dataclass(frozen=True)
class CodeRow:
    """One row of printed characters: its height and rectangle."""
    height: int
    left: int
    top: int
    right: int
    bottom: int


@dataclass(frozen=True)
class Box:
    """One character box of a window of print (inclusive corners)."""
    left: int
    top: int
    right: int
    bottom: int


@dataclass(frozen=True)
class Point:
    x: int
    y: int


def _ints(n):
    return [ffi.new('int32_t *') for _ in range(n)]


def _rect(roi):
    return tuple(roi) if roi is not None else (0, 0, 0, 0)


def find_codes(image, roi=None, min_character_width=8, min_character_height=16, min_contrast=32,
               black_level=32, white_level=128, shrink_factor=1, edge_threshold=25, dark=1):
    """The rows of print in the rectangle as CodeRow records, in list order."""
    var, count = ffi.new('CodeResults **'), ffi.new('int32_t *')
    with Record('CodeResults', var):
        call('MV_FindCodes', image.handle, *_rect(roi), min_character_width, min_character_height, min_contrast,
             black_level, white_level, shrink_factor, edge_threshold, dark, var, count)
        rows = []
        for k in range(1, count[0] + 1):
            out = _ints(5)
            call('MV_GetCode', var[0], k, *out)
            rows.append(CodeRow(*(p[0] for p in out)))
        return rows


def find_code_window(image, roi=None):
    """The window of print inside the rectangle: (cleaned window image, Box)."""
    rect = _ints(4)
    for p, v in zip(rect, _rect(roi)):
        p[0] = v
    dest = _new_var()
    try:
        call('MV_FindCodeWindow', image.handle, dest, *rect)
    finally:
        window = Image._adopt(dest)
    return window, Box(*(p[0] for p in rect))


def _listed(export, kind, getter, record, image, roi, fields):
    dest, var, count = _new_var(), ffi.new(kind + ' **'), ffi.new('int32_t *')
    with Record(kind, var):
        try:
            call(export, image.handle, dest, *_rect(roi), count, var)
        finally:
            window = Image._adopt(dest)
        items = []
        for k in range(1, count[0] + 1):
            out = _ints(fields)
            call(getter, var[0], k, *out)
            items.append(record(*(p[0] for p in out)))
        return window, items


def auto_segment(image, roi=None):
    """The window of print and its character boxes: (window image, [Box, ...])."""
    return _listed('MV_AutoSegment', 'RectList', 'MV_RectListGetResult', Box, image, roi, 4)


def point_checker(image, roi=None):
    """The window of print and the marks standing low in the line: (window image, [Point, ...])."""
    return _listed('MV_PointChecker', 'PointList', 'MV_PointListGetResult', Point, image, roi, 2)
