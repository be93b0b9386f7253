"""Object search: a drawn shape found at its offset, a list of two shapes, the
model files, all equal to the flat layer called directly."""
import numpy as np
import pytest

import morvane
from morvane import ffi, lib


def scene(shapes, h=120, w=160):
    """A dim textured background with shapes drawn at given corners."""
    a = (np.add.outer(np.arange(h) * 3, np.arange(w) * 5) % 23 + 40).astype(np.uint8)
    for kind, x, y in shapes:
        a[y:y + 24, x:x + 24] = 200
        if kind == 'ring':
            a[y + 6:y + 18, x + 6:x + 18] = 20
        else:  # a bar across a square
            a[y + 10:y + 14, x:x + 24] = 20
    return a


def flat_hits(image, model, minimum):
    x, y, score, count = ffi.new('double *'), ffi.new('double *'), ffi.new('double *'), ffi.new('int32_t *')
    results = ffi.new('SearchResults **')
    assert lib.MV_OSModelUse(image.handle, model.handle, minimum, 0, 0, 0, 0, x, y, score, count, results) == 0
    hits = []
    for k in range(1, count[0] + 1):
        assert lib.MV_OSGetResult(results[0], k, x, y, score) == 0
        hits.append((x[0], y[0], score[0]))
    lib.MV_OSDeleteResults(results)
    return hits


def train(kind, plane=0):
    source = morvane.Image.from_array(scene([(kind, 30, 30)]))
    return morvane.os_model_train(source, roi=(26, 26, 57, 57), plane=plane, scale=2)


def test_shape_found_at_its_offset_as_the_flat_layer_finds_it():
    model = train('ring')
    at_home = morvane.os_model_use(morvane.Image.from_array(scene([('ring', 30, 30)])), model, 70)
    moved = morvane.Image.from_array(scene([('ring', 30 + 57, 30 + 41)]))
    hits = morvane.os_model_use(moved, model, 70)
    assert len(hits) == 1 and hits[0].score >= 90
    assert (hits[0].x - at_home[0].x, hits[0].y - at_home[0].y) == pytest.approx((57, 41), abs=0.5)
    assert [(h.x, h.y, h.score) for h in hits] == flat_hits(moved, model, 70)
    assert morvane.os_model_use(morvane.Image.from_array(scene([])), model, 90) == []


def test_list_of_two_shapes_names_each_hit():
    ring, bar = train('ring'), train('bar')
    with morvane.ModelList() as models:
        models.add(ring, 7)
        models.add(bar, 9)
        assert len(models) == 2 and models.model(2) is bar
        image = morvane.Image.from_array(scene([('bar', 20, 70), ('ring', 110, 20)]))
        hits = models.use(image, 80)
        assert sorted(h.identifier for h in hits) == [7, 9]
        by_id = {h.identifier: h for h in hits}
        assert by_id[7].x > by_id[9].x and by_id[7].y < by_id[9].y
        count, results = ffi.new('int32_t *'), ffi.new('SearchResults **')
        assert lib.MV_OSModelListUse(image.handle, -1, models.handle, 80, 0, 0, 0, 0, count, results) == 0
        x, y, score, ident = ffi.new('double *'), ffi.new('double *'), ffi.new('double *'), ffi.new('int32_t *')
        flat = []
        for k in range(1, count[0] + 1):
            assert lib.MV_OSModelListResult(results[0], k, x, y, score, ident) == 0
            flat.append(morvane.ListResult(x[0], y[0], score[0], ident[0]))
        lib.MV_OSDeleteResults(results)
        assert hits == flat
        with pytest.raises(morvane.ParametersError):
            models.model(3)
    # the list is gone, its models still live
    assert morvane.os_model_get_identifier(ring) == 7


def test_model_files_load_models_that_search_alike(tmp_path):
    model = train('ring')
    image = morvane.Image.from_array(scene([('ring', 70, 50)]))
    morvane.os_model_save(model, tmp_path / 'ring.mvmdl')
    loaded = morvane.os_model_load(tmp_path / 'ring.mvmdl')
    assert morvane.os_model_use(image, loaded, 70) == morvane.os_model_use(image, model, 70)

    models = morvane.ModelList()
    models.add(model, 3)
    models.add(train('bar'), 4)
    models.save(tmp_path / 'two.mvml')
    again = morvane.os_model_list_load(tmp_path / 'two.mvml')
    assert len(again) == 2 and again.use(image, 70) == models.use(image, 70)
    again.close()
    models.close()
    with pytest.raises(ValueError):
        again.count()
    with pytest.raises(morvane.Error):
        morvane.os_model_load(tmp_path / 'missing.mvmdl')


def test_a_list_made_by_a_generated_function_is_freed_without_its_models():
    model = train('ring')
    made = morvane.os_model_list_add_model(model=model, identifier=65)
    stale = made.handle
    count = ffi.new('int32_t *')
    assert lib.MV_OSModelListCount(stale, count) == 0 and count[0] == 1
    made.close()
    # The list is gone (a stale handle is refused), its model still lives.
    assert lib.MV_OSModelListCount(stale, count) == 99
    assert lib.MV_OSModelGetIdentifier(model.handle) == 65
