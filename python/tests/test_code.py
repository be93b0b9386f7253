"""Code finding on a drawn line of print: rows, the window, its boxes and low
marks as the flat layer gives them, and the locator functions."""
import numpy as np

import morvane
from morvane import ffi, lib


def print_line(blocks, w=80, h=50):
    """Checkered dark blocks (ink 30) on paper of 220, as printed characters."""
    a = np.full((h, w), 220, np.uint8)
    for left, top, right, bottom in blocks:
        ys, xs = np.mgrid[top:bottom + 1, left:right + 1]
        a[top:bottom + 1, left:right + 1] = np.where((xs // 2 + ys) % 2 == 0, 30, 220)
    return a


CHARACTERS = [(30, 14, 37, 37), (42, 14, 49, 37), (54, 14, 61, 37)]


def test_character_boxes_of_the_window_as_the_flat_layer_lists_them():
    image = morvane.Image.from_array(print_line(CHARACTERS))
    window, boxes = morvane.auto_segment(image)
    assert boxes == [morvane.Box(29, 14, 37, 37), morvane.Box(41, 14, 49, 37), morvane.Box(53, 14, 61, 37)]
    dest, boxes_list, count = ffi.new('MVImage **'), ffi.new('RectList **'), ffi.new('int32_t *')
    assert lib.MV_AutoSegment(image.handle, dest, 0, 0, 0, 0, count, boxes_list) == 0
    flat = []
    for k in range(1, count[0] + 1):
        r = [ffi.new('int32_t *') for _ in range(4)]
        assert lib.MV_RectListGetResult(boxes_list[0], k, *r) == 0
        flat.append(morvane.Box(*(p[0] for p in r)))
    assert boxes == flat
    view = ffi.new('MVImage **', dest[0])
    assert window.width == lib.MV_ImageWidth(view[0]) and window.height == lib.MV_ImageHeight(view[0])
    lib.MV_RectListDeleteResults(boxes_list)
    lib.MV_DeleteImage(dest)


def test_rows_window_and_points_come_back_as_records():
    image = morvane.Image.from_array(print_line(CHARACTERS, w=120, h=60))
    assert morvane.find_codes(image) == [morvane.CodeRow(23, 30, 14, 61, 37)]
    window, box = morvane.find_code_window(image)
    assert box.left <= 30 and box.right >= 61 and box.top <= 14 and box.bottom >= 37
    assert window.width == box.right - box.left + 1
    assert morvane.point_checker(image)[1] == []
    low_mark = morvane.Image.from_array(print_line(CHARACTERS + [(66, 30, 69, 37)], w=120, h=60))
    assert morvane.point_checker(low_mark)[1] == [morvane.Point(68, 33)]
    blank = morvane.Image.from_array(np.full((40, 60), 200, np.uint8))
    assert morvane.find_codes(blank) == []
    assert morvane.auto_segment(blank)[1] == []


def test_locator_finds_the_taught_profile_at_its_offset():
    taught = morvane.Image.from_array(print_line(CHARACTERS, w=120))
    morvane.train_locator(taught, roi=(20, 10, 70, 40))
    moved = morvane.Image.from_array(print_line([(l + 9, t, r + 9, b) for l, t, r, b in CHARACTERS], w=120))
    at_home, home_score = morvane.find_locator(taught)
    offset, score = morvane.find_locator(moved)
    assert offset - at_home == 9 and score >= 90 and home_score >= 90
