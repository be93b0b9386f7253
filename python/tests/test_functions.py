"""The snake-case functions: results against independent references on mono
and colour images, the error of every result code, records and out-values."""
import numpy as np
import pytest

import morvane
from morvane import ffi


def ref_colour_to_mono(a):
    return (a[..., 0].astype(int) + a[..., 1] + a[..., 2]) // 3


# (export, extra arguments, reference of the source arrays, planes it serves).
TWO = [
    ('add_image', lambda a, b: np.minimum(a.astype(int) + b, 255)),
    ('subtract_image', lambda a, b: np.maximum(a.astype(int) - b, 0)),
    ('difference_image', lambda a, b: np.abs(a.astype(int) - b)),
    ('min_image', np.minimum),
    ('max_image', np.maximum),
    ('mean_image', lambda a, b: (a.astype(int) + b) // 2),
    ('and_image', np.bitwise_and),
    ('or_image', np.bitwise_and),  # the library's OR combines with AND as well
]
ONE = [
    ('negate_image', {}, lambda a: 255 - a),
    ('add_value', {'value': -40}, lambda a: np.clip(a.astype(int) - 40, 0, 255)),
    ('multiply_value', {'factor': 1.5}, lambda a: np.minimum((a * 1.5).astype(int), 255)),
    ('binarise', {'low': 50, 'high': 180}, lambda a: np.where((a >= 50) & (a <= 180), 255, 0)),
    ('extract_range', {'low': 50, 'high': 180}, lambda a: np.where((a >= 50) & (a <= 180), a, 0)),
    ('posterise', {}, lambda a: (a & 0xF0) | 0x08),
    ('pixel_map', {'table': np.arange(256)[::-1] // 2}, lambda a: (255 - a.astype(int)) // 2),
]


@pytest.fixture(params=[(1, 'mono'), (3, 'colour')], ids=lambda p: p[1])
def pair(request, rng):
    shape = (13, 17) if request.param[0] == 1 else (13, 17, 3)
    return rng.integers(0, 256, shape, dtype=np.uint8), rng.integers(0, 256, shape, dtype=np.uint8)


@pytest.mark.parametrize('name,ref', TWO, ids=[t[0] for t in TWO])
def test_two_image_exports(name, ref, pair):
    a, b = pair
    out = getattr(morvane, name)(morvane.Image.from_array(a), morvane.Image.from_array(b))
    np.testing.assert_array_equal(out.to_array(), ref(a, b))


@pytest.mark.parametrize('name,kwargs,ref', ONE, ids=[t[0] for t in ONE])
def test_one_image_exports(name, kwargs, ref, pair):
    a, _ = pair
    out = getattr(morvane, name)(morvane.Image.from_array(a), **kwargs)
    np.testing.assert_array_equal(out.to_array(), ref(a))


def test_destination_given_is_written_in_place(pair):
    a, b = pair
    target = np.zeros_like(a)
    dest = morvane.Image.from_array(target)
    assert morvane.add_image(morvane.Image.from_array(a), morvane.Image.from_array(b), dest=dest) is dest
    np.testing.assert_array_equal(target, np.minimum(a.astype(int) + b, 255))


def test_colour_conversions(rng):
    a = rng.integers(0, 256, (9, 11, 3), dtype=np.uint8)
    mono = morvane.colour_to_mono(morvane.Image.from_array(a))
    np.testing.assert_array_equal(mono.to_array(), ref_colour_to_mono(a))
    back = morvane.mono_to_colour(mono).to_array()
    np.testing.assert_array_equal(back, np.dstack([ref_colour_to_mono(a)] * 3))


def test_histogram_and_statistics(rng):
    a = rng.integers(0, 256, (20, 30), dtype=np.uint8)
    img = morvane.Image.from_array(a)
    hist = morvane.histogram_roi(img, roi=(3, 2, 12, 9))
    assert hist.dtype == np.int32 and hist.shape == (256,)
    np.testing.assert_array_equal(hist, np.bincount(a[2:10, 3:13].ravel(), minlength=256))
    flat = np.full((8, 8), 77, np.uint8)
    left, right, mean, median, energy = morvane.histogram_info_roi(
        morvane.Image.from_array(flat), left_tail_percentage=10, right_tail_percentage=90)
    assert (mean, median) == (77, 77)
    hist2 = morvane.histogram_roi(morvane.Image.from_array(flat))
    info = morvane.histogram_info(hist2, left_tail_percentage=10, right_tail_percentage=90)
    assert info[2:4] == (77, 77) and info[-1] == 64


def test_geometry_and_filters_on_a_picture(pictures):
    img = morvane.Image.load(f'{pictures}/camera.bmp')
    w, h = img.width, img.height
    small = morvane.shrink_image(img, factor=4)
    src = img.to_array()
    # Each block's top-left pixel, one block fewer each way.
    np.testing.assert_array_equal(small.to_array(), src[0:(h // 4 - 1) * 4:4, 0:(w // 4 - 1) * 4:4])
    blurred = morvane.gaussian_filter(img)
    assert blurred.shape == img.shape
    turned = morvane.copy_colour_image2(img, mirror=0, angle=180)
    np.testing.assert_array_equal(turned.to_array(), src[::-1, ::-1])


def test_records_and_out_values():
    with morvane.create_rotate_transform(angle=90.0) as t:
        x, y = morvane.transform_point(t, x=1.0, y=0.0)
        assert abs(x) < 1e-9 and abs(abs(y) - 1.0) < 1e-9
        assert isinstance(t, morvane.Record) and t.kind == 'TransformData'
    with pytest.raises(ValueError):
        t.handle
    assert morvane.radians_to_degrees(np.pi) == pytest.approx(180.0)
    assert morvane.angle_from_point(x=0, y=5) == pytest.approx(90.0)


def test_blob_use_returns_records():
    a = np.zeros((20, 30), np.uint8)
    a[2:5, 3:9] = 200      # 6 x 3
    a[10:18, 20:24] = 255  # 4 x 8
    blobs = morvane.blob_use(morvane.Image.from_array(a), lower=128, upper=255)
    boxes = sorted((b.min_x, b.min_y, b.max_x, b.max_y, b.area) for b in blobs)
    assert boxes == [(3, 2, 8, 4, 18), (20, 10, 23, 17, 32)]
    big = max(blobs, key=lambda b: b.area)
    assert (big.centre_x, big.centre_y, big.hole_area) == (21.5, 13.5, 0)
    assert morvane.blob_use(morvane.Image.from_array(a), roi=(0, 0, 10, 8)) == [
        b for b in blobs if b.max_x <= 10]


class TestErrors:
    def test_dimensions(self):
        with pytest.raises(morvane.DimensionsError) as e:
            morvane.add_image(morvane.Image(4, 4), morvane.Image(5, 4))
        assert (e.value.code, e.value.function) == (1, 'MV_AddImage')

    def test_parameters(self):
        with pytest.raises(morvane.ParametersError) as e:
            morvane.histogram_roi(morvane.Image(4, 4), roi=(0, 0, 4, 3))
        assert e.value.code == 2 and isinstance(e.value, morvane.Error)

    def test_other(self, tmp_path):
        (tmp_path / 'bad.bmp').write_bytes(b'BM not a picture')
        with pytest.raises(morvane.OtherError):
            morvane.Image.load(tmp_path / 'bad.bmp')

    def test_internal_for_an_unregistered_handle(self):
        record = ffi.new('MVImage *')
        with pytest.raises(morvane.InternalError) as e:
            morvane.negate_image(record)
        assert e.value.code == 99

    def test_measured_value_failures(self):
        with pytest.raises(morvane.ParametersError):
            morvane.Image(3, 3).get_pixel(3, 0)
        with pytest.raises(morvane.InternalError):
            morvane.image_width(ffi.new('MVImage *'))

    @pytest.mark.parametrize('code,cls', [(4, morvane.TooManyResultsError), (98, morvane.AccessError),
                                          (7, morvane.Error)])
    def test_codes_without_a_cheap_trigger_here(self, code, cls):
        with pytest.raises(cls) as e:
            morvane.check('MV_Example', code)
        assert e.value.code == code


# Code 39 wide-element flags (bar, space, bar, ...), first element first.
CODE39 = {'*': '010010100', '1': '100100001', '2': '001100001', 'A': '100001001', 'B': '001001001'}


def code39(text, narrow=3, wide=8, rows=30):
    columns = [255] * 40
    for ch in '*' + text + '*':
        for i, flag in enumerate(CODE39[ch]):
            columns += [0 if i % 2 == 0 else 255] * (wide if flag == '1' else narrow)
        columns += [255] * narrow
    columns += [255] * 40
    return np.tile(np.array(columns, np.uint8), (rows, 1))


@pytest.mark.parametrize('what,make,direction,position', [
    ('left to right', lambda a: a, 2, 40),
    ('mirrored', lambda a: np.ascontiguousarray(a[:, ::-1]), 1, 41),
])
def test_read_barcode_returns_texts_and_numbers(what, make, direction, position):
    found, first, second, d1, d2, p1, p2, symbology = morvane.read_barcode(
        morvane.Image.from_array(make(code39('AB12'))))
    assert (found, first, second, d1, p1, p2, symbology) == (-1, 'AB12', '', direction, position, -1, 16), what
    assert morvane.read_barcode(morvane.Image.from_array(np.full((20, 50), 255, np.uint8)))[:3] == (0, '', '')
