"""Image: zero-copy wrapping and views, layouts, lifetimes and the lock."""
import gc
import threading
import weakref

import numpy as np
import pytest

import morvane
from morvane import ffi, lib


def registered(ptr):
    return lib.MV_IsMVImage(ptr) == 1


def test_write_through_view_is_seen_by_the_next_export():
    img = morvane.Image(33, 7, 1)
    view = img.to_array()
    view[:] = 10
    view[2, 5] = 200
    hist = morvane.histogram_roi(img)
    assert hist[10] == 33 * 7 - 1 and hist[200] == 1
    assert img.get_pixel(5, 2) == 200


def test_export_writes_into_a_wrapped_array():
    a = np.zeros((4, 6), np.uint8)
    img = morvane.Image.from_array(a)
    morvane.set_image_area(img, left=1, top=1, right=2, bottom=3, value=300)
    expected = np.zeros((4, 6), np.uint8)
    expected[1:4, 1:3] = 44  # the low byte of 300
    np.testing.assert_array_equal(a, expected)
    assert img.to_array().__array_interface__['data'][0] == a.__array_interface__['data'][0]


@pytest.mark.parametrize('what,make', [
    ('rows and columns skipped', lambda a: a[1::2, 2::3]),
    ('a column window of a wide array', lambda a: a[3:9, 5:12]),
    ('one column', lambda a: a[:, 4:5]),
    ('colour planes in reverse order', lambda a: np.ascontiguousarray(np.dstack([a, a // 2, a // 3]))[:, :, ::-1]),
    ('colour with skipped columns', lambda a: np.dstack([a, a // 2, a // 3])[:, ::2]),
])
def test_strided_array_gives_its_own_pixels(what, make, rng):
    base = rng.integers(0, 256, (16, 21), dtype=np.uint8)
    a = make(base)
    img = morvane.Image.from_array(a)
    assert img.shape == a.shape, what
    np.testing.assert_array_equal(morvane.negate_image(img).to_array(), 255 - a, err_msg=what)
    np.testing.assert_array_equal(img.copy().to_array(), a, err_msg=what)


def test_colour_planes_and_pixel_packing():
    a = np.zeros((2, 3, 3), np.uint8)
    a[1, 2] = (10, 20, 30)
    img = morvane.Image.from_array(a)
    assert img.get_pixel(2, 1) == 30 * 65536 + 20 * 256 + 10
    lib_img = morvane.Image(3, 2, 3)
    lib_img.set_pixel(2, 1, 10 * 65536 + 20 * 256 + 30)
    assert tuple(lib_img.to_array()[1, 2]) == (10, 20, 30)
    assert (lib_img.x_inc, lib_img.plane_inc, lib_img.y_inc) == (3, -1, 12)


@pytest.mark.parametrize('what,a,error', [
    ('a float array', np.zeros((2, 2)), TypeError),
    ('two planes too many', np.zeros((2, 2, 5), np.uint8), ValueError),
    ('a read-only array', np.broadcast_to(np.zeros(3, np.uint8), (2, 3)), ValueError),
    ('rows upside down', np.zeros((3, 3), np.uint8)[::-1], ValueError),
])
def test_from_array_refuses(what, a, error):
    with pytest.raises(error):
        morvane.Image.from_array(a)


def test_image_keeps_its_array_only_while_referenced():
    a = np.arange(20, dtype=np.uint8).reshape(4, 5)
    gone = weakref.ref(a.base if a.base is not None else a)
    img = morvane.Image.from_array(a)
    del a
    gc.collect()
    assert gone() is not None
    np.testing.assert_array_equal(img.to_array(), np.arange(20, dtype=np.uint8).reshape(4, 5))
    del img
    gc.collect()
    assert gone() is None


def test_view_keeps_the_image_alive_and_close_deletes_once():
    img = morvane.Image(8, 8, 1)
    ptr = img.handle
    view = img.to_array()
    img.close()
    img.close()
    with pytest.raises(ValueError):
        img.handle
    assert registered(ptr)
    view[:] = 7
    assert lib.MV_GetImagePixel(ptr, 3, 3) == 7
    del view
    gc.collect()
    assert not registered(ptr)


def test_with_block_deletes_and_nothing_deletes_twice():
    with morvane.Image(4, 4, 3) as img:
        ptr = img.handle
        sub = img.sub_image(1, 1, 2, 2)
    assert registered(ptr)
    sub_ptr = sub.handle
    del sub
    gc.collect()
    assert not registered(ptr) and not registered(sub_ptr)
    # A handle deleted through the flat layer leaves nothing for the finaliser.
    img = morvane.Image(2, 2)
    lib.MV_DeleteImage(img.var)
    assert img.var[0] == ffi.NULL
    del img
    gc.collect()


def test_sub_image_and_plane_share_pixels():
    img = morvane.Image(6, 4, 3)
    img.to_array()[:] = 0
    sub = img.sub_image(2, 1, 4, 2)
    morvane.set_image_area(sub, value=0x010203)
    red = img.plane(0)
    expected = np.zeros((4, 6), np.uint8)
    expected[1:3, 2:5] = 1
    np.testing.assert_array_equal(red.to_array(), expected)
    assert red.planes == 1


def test_load_save_round_trip(tmp_path, pictures):
    img = morvane.Image.load(f'{pictures}/coffee.bmp')
    assert img.planes == 3
    img.save(tmp_path / 'out.bmp')
    again = morvane.Image.load(tmp_path / 'out.bmp')
    np.testing.assert_array_equal(again.to_array(), img.to_array())


def test_lock_serialises_calls_from_threads():
    img = morvane.Image(64, 64, 1)
    done = threading.Event()

    def work():
        morvane.negate_image(img)
        done.set()

    with morvane.lock:
        t = threading.Thread(target=work)
        t.start()
        assert not done.wait(0.2), 'an export ran while another thread held the lock'
    assert done.wait(5)
    t.join()


def test_threads_sharing_the_package_get_correct_results(rng):
    a = rng.integers(0, 256, (40, 50), dtype=np.uint8)
    img = morvane.Image.from_array(a)
    failures = []

    def work():
        for _ in range(50):
            out = morvane.negate_image(img).to_array()
            if not np.array_equal(out, 255 - a):
                failures.append(1)

    threads = [threading.Thread(target=work) for _ in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert failures == []
